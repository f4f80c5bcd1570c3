#pragma once
// The view's zoom kept as a whole number of fifths (3 to 10, 0.6 to 2.0), so repeated steps
// never drift: the float the drawing code reads is derived from it.
constexpr int kMinZoomStep = 3;
constexpr int kMaxZoomStep = 10;
constexpr int kZoom100Step = 5;
constexpr int kStartZoomStep = 7;

inline float ZoomOfStep(int step)
{
    return static_cast<float>(step) / 5.0f;
}

// The step nearest a zoom factor, within the range.
inline int StepOfZoom(float zoom)
{
    const int step = static_cast<int>(zoom * 5.0f + 0.5f);
    return step < kMinZoomStep ? kMinZoomStep : step > kMaxZoomStep ? kMaxZoomStep : step;
}
