/*
 * Hands out autoreleased requests and keeps its own copy of the body bytes; null data or zero
 * length empties the body.
 */
#include "engine/net/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

void HttpRequest::setRequestData(const char* data, size_t length) {
    if (!data || length == 0) {
        data_.clear();
        return;
    }
    data_.assign(data, data + length);
}

}  // namespace engine
