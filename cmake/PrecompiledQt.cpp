// The target that builds the shared precompiled header has no code of its own.
