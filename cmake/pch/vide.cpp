// The target that makes a shared precompiled header compiles this file and nothing else.
