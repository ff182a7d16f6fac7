#pragma once
// TestStartHost: what page display asks for when the learner arrives on a test page going
// forward. The course session implements it through the test engine; tests record it.
namespace lumo::core {

// pre-test, survey, final assessment, module test.
enum class TestKind { PreTest, Survey, Final, Module };

// Does nothing until the assessments are wired.
class TestStartHost {
public:
    virtual ~TestStartHost() = default;
    virtual void StartTest(TestKind kind) = 0;
};

} // namespace lumo::core
