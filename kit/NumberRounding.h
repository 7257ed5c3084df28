#pragma once
// The rounding steps that the large-number type and the number display share: half away from zero
// after a 5-place step, and the 15 significant digits every shown number is written from. They sit
// below both, so the number type needs nothing of the display.
namespace numbers {

// Half away from zero to 5 places, then to `places` (0 to 15); |d| of 10^16 and more, infinities
// and NaN come back unchanged.
double Round(double d, int places);

// |v| (finite, not zero) at 15 significant digits, the rest rounded half away from zero as C#'s
// formatting does; |v| is about 0.d1..d15 x 10^pointPosition.
struct Digits15 {
    char digits[15];
    int pointPosition;
};
Digits15 SignificantDigits15(double v);

}  // namespace numbers
