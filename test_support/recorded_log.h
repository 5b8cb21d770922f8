// A log of lines checked against its recording: a file in the source tree
// (a tests/recorded/ folder) whose first line names the test that checks
// it ("# Suite.Name"). With ZORBLATT_RERECORD=1 in the environment, as
// scripts/rerecord runs such a test, the log replaces the recording and
// the check passes; read the difference with git diff before committing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

inline ::testing::AssertionResult matches_recording(const std::vector<std::string>& log,
                                                    const std::filesystem::path& file) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string header = "# " + std::string(test->test_suite_name()) + "." + test->name();
    for (const std::string& line : log)
        if (line.find_first_of("\r\n") != std::string::npos)
            return ::testing::AssertionFailure() << "a log line holds a line break: " << line;
    const char* rerecord = std::getenv("ZORBLATT_RERECORD");
    if (rerecord && std::string(rerecord) == "1") {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << header << '\n';
        for (const std::string& line : log) out << line << '\n';
        out.close();
        if (!out) return ::testing::AssertionFailure() << "cannot write the recording " << file;
        return ::testing::AssertionSuccess() << "recorded " << file;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure()
               << "no recording " << file << " (scripts/rerecord " << file.string() << ")";
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);) recorded.push_back(line);
    if (recorded.empty() || recorded[0] != header)
        return ::testing::AssertionFailure() << file << " is not the recording of this test (" << header << ")";
    recorded.erase(recorded.begin());
    for (std::size_t i = 0; i < std::min(log.size(), recorded.size()); ++i) {
        if (log[i] != recorded[i])
            return ::testing::AssertionFailure() << file.filename() << " line " << i + 2 << ": recorded \""
                                                 << recorded[i] << "\", now \"" << log[i] << "\"";
    }
    if (log.size() != recorded.size())
        return ::testing::AssertionFailure()
               << file.filename() << ": recorded " << recorded.size() << " lines, now " << log.size() << " (the first "
               << std::min(log.size(), recorded.size()) << " agree)";
    return ::testing::AssertionSuccess();
}

}  // namespace test_support
