// The main of a fuzz target in the normal build: runs the target once over each input it is given (files, or every
// file of a folder), so that its corpus is replayed by ctest on every build without clang. An input that makes
// the target fail ends the run there, as it would end a fuzzing run: the replay is the regression test of every
// fault the target has found.
//
// A corpus folder may hold a file "PENDING" naming, one a line, inputs that wait for a mend made elsewhere; they
// are listed and left out. Inputs whose name ends in ".gz" are unpacked first (the deepest crafted inputs are
// megabytes of repetition).

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool ReadInput(const std::string& path, std::string& bytes) {
    if (EndsWith(path, ".gz")) {
        gzFile file = ::gzopen(path.c_str(), "rb");
        if (!file) return false;
        char chunk[1 << 16];
        int read = 0;
        while ((read = ::gzread(file, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(read));
        const bool whole = read == 0;
        ::gzclose(file);
        return whole;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::set<std::string> Pending(const std::string& folder) {
    std::set<std::string> names;
    std::ifstream list(folder + "/PENDING");
    std::string line;
    while (std::getline(list, line))
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

// The inputs below `path`, in name order so that a run is repeatable.
bool Collect(const std::string& path, std::vector<std::string>& inputs) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    if (!S_ISDIR(status.st_mode)) {
        inputs.push_back(path);
        return true;
    }
    const std::set<std::string> pending = Pending(path);
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return false;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "PENDING" || EndsWith(name, ".md")) continue;
        if (pending.count(name)) {
            std::cout << "left out (waits for its mend): " << path << '/' << name << '\n';
            continue;
        }
        names.push_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) Collect(path + '/' + name, inputs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!Collect(argv[i], inputs)) {
            std::cerr << "cannot read " << argv[i] << '\n';
            return 2;
        }
    }
    for (const std::string& input : inputs) {
        std::string bytes;
        if (!ReadInput(input, bytes)) {
            std::cerr << "cannot read " << input << '\n';
            return 2;
        }
        std::cout << input << " (" << bytes.size() << " bytes)" << std::endl;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << inputs.size() << " inputs replayed\n";
    return inputs.empty() ? 1 : 0;
}
