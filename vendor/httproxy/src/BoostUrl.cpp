// The URL library's compiled part, built into the proxy: the system ships its headers without a library to link.
#include <boost/url/src.hpp>
