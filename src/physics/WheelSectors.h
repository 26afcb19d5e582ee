#pragma once

namespace pool {

// The prize wheel's twelve sectors of 30 degrees, shared by the device that shows a spin and the
// server that pays it: the sector under the pointer for a wheel position in degrees (any sign,
// not reduced). The index runs against the angle: 0 to 29 degrees is sector 11, 330 to 359
// sector 0.
struct WheelSectors {
    static constexpr int COUNT = 12;
    static constexpr int DEGREES = 30;

    static constexpr int sectorOf(long long position) {
        long long a = position % 360;
        if (a < 0)
            a += 360;
        return COUNT - 1 - static_cast<int>(a / DEGREES);
    }
};

}  // namespace pool
