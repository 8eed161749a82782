// A test binary without a test: GoogleTest runs nothing and exits 0.
