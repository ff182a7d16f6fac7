#pragma once
// TestStartHost: what page display asks for when the learner arrives on a test page going
// forward. The course session implements it through the test engine; tests record it.
namespace lumo::core {

// The tests a page can start: pre-test, survey, final assessment, module test.
enum class TestKind { PreTest, Survey, Final, Module };

// Starts the test of that kind (the test engine's entry points, assessment::TestEntryPoints).
class TestStartHost {
public:
    virtual ~TestStartHost() = default;
    virtual void StartTest(TestKind kind) = 0;
};

}  // namespace lumo::core
