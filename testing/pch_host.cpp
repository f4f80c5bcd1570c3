// The program that compiles the tests' precompiled headers (see CMakeLists.txt); it holds
// no tests of its own.
