// Several instances scan at once, each on its own thread, sharing the one compiled engine.

#include "ScanEngineTestSupport.h"

#include <atomic>
#include <thread>

namespace ScanEngineTests {
namespace {

using ScanEngineConcurrencyTest = ScanEngineTest;

TEST_F(ScanEngineConcurrencyTest, EightThreadsScanThroughTheirOwnInstances) {
    const boost::filesystem::path infected =
        Write("nested.zip", ZipArchive({{"inner.zip", ZipArchive({{"eicar.com", Eicar()}})}}));
    const boost::filesystem::path mail = Write("message.eml", MailWithAttachment("note.com", Eicar()));
    const boost::filesystem::path clean = Write("clean.txt", "a perfectly ordinary text file\n");
    constexpr int Threads = 8;
    constexpr int Rounds = 12;

    std::vector<Recorder> recorders(Threads);
    std::vector<CThreatScannerStruct*> instances;
    for (Recorder& recorder : recorders) instances.push_back(NewInstance(recorder));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                recorders[t].records.clear();
                const int pick = (t + round) % 3;
                const boost::filesystem::path& path = pick == 0 ? infected : pick == 1 ? mail : clean;
                const ScanResult scan = Scan(path, instances[t]);
                const std::int32_t expected = pick == 2 ? THREAT_SCANNER_STATUS_CLEAN : THREAT_SCANNER_STATUS_INFECTED;
                const std::size_t records = pick == 2 ? 1 : 2;
                if (scan.result != THREAT_SCANNER_SUCCESS || scan.status != expected ||
                    recorders[t].records.size() != records || recorders[t].records.back().objectPath != Text(path))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(0, wrong.load());
}

// One instance is used by one thread at a time; a call on it while a scan runs is refused, not interleaved,
// and the instance cannot be destroyed under the running scan.
TEST_F(ScanEngineConcurrencyTest, CallsOnABusyInstanceAreRefused) {
    const boost::filesystem::path infected = Write("eicar.com", Eicar());
    ScanResult nested;
    std::int32_t destroyed = 0;
    recorder_.answer = [&](const Record&) {
        nested = Scan(infected);
        destroyed = Engine().DestroyInstance(instance_);
        return THREAT_SCANNER_ACTION_NONE;
    };

    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Scan(infected).result);
    EXPECT_EQ(THREAT_SCANNER_BUSY, nested.result);
    EXPECT_EQ(THREAT_SCANNER_BUSY, destroyed);
    recorder_.answer = nullptr;
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Scan(infected).result) << "the instance is free again";
}

}  // namespace
}  // namespace ScanEngineTests
