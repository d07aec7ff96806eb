#pragma once
// Process-wide state that tests change (settings, stand-in hooks, registries, the options
// …) is read when each test starts and given back when it ends, so that no test depends
// on what an earlier one left behind. The test main installs the keeper.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// Reads one piece of state and returns how to put the value read back.
using TStateSaver = std::function<std::function<void()>()>;

// Adds a piece of state to those kept across every test. The program's own are kept
// from the start (KeepProgramState); a suite adds its own from an Environment's SetUp.
void KeepAcrossTests(TStateSaver saver);

// The common form: a getter and a setter that takes what the getter gave.
template <class Get, class Set>
void KeepAcrossTests(Get get, Set set)
{
    KeepAcrossTests([get, set]() -> std::function<void()> {
        auto value = get();
        return [set, value = std::move(value)] { set(value); };
    });
}

// Every kept piece as it is now; Restore puts them back, the last one read first.
class TKeptState {
public:
    TKeptState();
    void Restore();

private:
    std::vector<std::function<void()>> FRestores;
};

// Keeps the program's process-wide state (called once by the test main).
void KeepProgramState();

// A GoogleTest listener: reads the kept state before each test and gives it back after it.
::testing::TestEventListener* NewStateKeeper();

} // namespace testsupport
