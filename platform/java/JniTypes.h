#pragma once

#include <cstdint>

// The types of the exported native callbacks, as the Java layer passes them. Texts cross as
// UTF-8 C strings (the stand-in's form of a Java string).
struct JNIEnv;
using jclass = void*;
using jobject = void*;
using jboolean = unsigned char;
using jint = int32_t;
using jlong = int64_t;
using jfloat = float;
using jdouble = double;
using jstring = const char*;
