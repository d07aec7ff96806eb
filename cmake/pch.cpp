// The unit the shared precompiled header is built for.
