// The program that compiles the test programs' precompiled header (support/precompiled.h);
// the test programs reuse it. It has no tests of its own.
