// A stand-in outside library for the loader's tests.
extern "C" __attribute__((visibility("default"))) int OutsideTestAnswer()
{
    return 42;
}
