// Stands in for a Qt library: only its file name matters to the export check.
__attribute__((visibility("default"))) int QtStubValue() { return 5; }
