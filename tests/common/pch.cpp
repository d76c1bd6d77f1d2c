// Compiles the test executables' shared precompiled header (cmake/pch/tests.h).
