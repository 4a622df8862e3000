/*
 * Runs programs as nobody and turns their results into plain values for the tests. Two functions
 * reduce an exit code to a yes or no, and the other two take apart the lines a client prints.
 */
#include "NobodysNamespace.h"

#include "InstalledService.h"

namespace IntegrationTests {

bool NobodyMayUnshare() { return RunProgramAsNobody({"/usr/bin/unshare", "-Urm", "/bin/true"}) == 0; }

bool NobodyWritesThroughBinds(const std::vector<std::pair<boost::filesystem::path, boost::filesystem::path>>& binds,
                              const std::vector<std::string>& names, const boost::filesystem::path& source) {
    // The script takes the source, then each pair of folders, as its arguments: no name is spliced into its text
    // but the test's own.
    std::string script = "set -e; source=\"$1\"; shift;";
    // The empty word at index 4 is filled with the script once it is built. "sh" becomes $0, so
    // the source is $1.
    std::vector<std::string> words = {"/usr/bin/unshare", "-Urm", "/bin/sh", "-c", "", "sh", source.string()};
    for (const auto& [own, at] : binds) {
        script += " mount --bind \"$1\" \"$2\";";
        // Under set -e a failed copy ends the script, while a refused read below is let pass.
        for (const std::string& name : names) script += " cp \"$source\" \"$2/" + name + "\";";
        for (const std::string& name : names) script += " cat \"$2/" + name + "\" >/dev/null 2>&1 || true;";
        script += " shift 2;";
        words.push_back(own.string());
        words.push_back(at.string());
    }
    words[4] = script;
    return RunProgramAsNobody(words) == 0;
}

std::map<std::string, std::string> NobodysDetections(const std::string& client) {
    std::map<std::string, std::string> detections;
    for (const std::string& line : LinesOfProgramAsNobody({client, "reading", "realtime-notes"})) {
        if (line.rfind("detection ", 0) != 0) continue;
        const std::string fields = line.substr(std::string("detection ").size());
        // "detection a|1|0|0|2" is stored under "a" as "1|0|0|2", from which DetectionsIn takes 2.
        const std::size_t bar = fields.find('|');
        detections[fields.substr(0, bar)] = fields.substr(bar + 1);
    }
    return detections;
}

std::uint64_t DetectionsIn(const std::string& fields) { return std::stoull(fields.substr(fields.rfind('|') + 1)); }

}  // namespace IntegrationTests
