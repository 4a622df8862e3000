// A library with none of the entry points the desktop binds: stands in for a storage library that lacks
// "GetStorage".
extern "C" int CorvaneTestLibraryMarker() { return 1; }
