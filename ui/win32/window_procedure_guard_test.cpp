// GuardedMessage in a real window procedure, called by the system (SendMessageW, DispatchMessageW):
// whatever the handler throws ends at the guard, the message gets DefWindowProcW's answer, and the
// window and the test program go on. Without the guard the 32-bit program ends at the first throw.
#include "ui/win32/window_procedure_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "runtime/runtime_error.h"

namespace morvale {
namespace {

enum class Throw { kNothing, kRuntimeError, kBadAlloc, kStdException, kInt };

Throw g_throw = Throw::kNothing;
constexpr LRESULT kHandlerAnswer = 99;

// Answers WM_GETTEXTLENGTH itself (kHandlerAnswer), or throws what g_throw says.
LRESULT CALLBACK TestProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  return GuardedMessage(window, message, w_param, l_param, [&]() -> LRESULT {
    if (message != WM_GETTEXTLENGTH) return DefWindowProcW(window, message, w_param, l_param);
    switch (g_throw) {
      case Throw::kNothing:
        return kHandlerAnswer;
      case Throw::kRuntimeError:
        throw RuntimeError(kErrPathFileAccess);
      case Throw::kBadAlloc:
        throw std::bad_alloc();
      case Throw::kStdException:
        throw std::runtime_error("handler failed");
      case Throw::kInt:
        throw 7;
    }
    return 0;
  });
}

class WindowProcedureGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = TestProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"MorvaleGuardTest";
    ASSERT_TRUE(RegisterClassExW(&window_class) != 0 ||
                GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    // Titled "guarded": DefWindowProcW answers WM_GETTEXTLENGTH with 7.
    window_ = CreateWindowExW(0, L"MorvaleGuardTest", L"guarded", WS_OVERLAPPED, 0, 0, 100, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    g_throw = Throw::kNothing;
    if (window_ != nullptr) DestroyWindow(window_);
  }

  HWND window_ = nullptr;
};

TEST_F(WindowProcedureGuardTest, AnExceptionEndsAtTheGuardAndTheSystemAnswers) {
  static_assert(noexcept(GuardedMessage(nullptr, 0, 0, 0, [] { return LRESULT{0}; })));
  const struct {
    const char* what;
    Throw kind;
    LRESULT answer;
  } cases[] = {
      {"no exception: the handler's answer", Throw::kNothing, kHandlerAnswer},
      {"RuntimeError", Throw::kRuntimeError, 7},
      {"std::bad_alloc", Throw::kBadAlloc, 7},
      {"std::runtime_error", Throw::kStdException, 7},
      {"an int", Throw::kInt, 7},
  };
  for (const auto& c : cases) {
    g_throw = c.kind;
    EXPECT_EQ(SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0), c.answer) << c.what << ", sent";

    // The same through the message queue, as the program's loop dispatches a posted message.
    ASSERT_TRUE(PostMessageW(window_, WM_GETTEXTLENGTH, 0, 0));
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, window_, WM_GETTEXTLENGTH, WM_GETTEXTLENGTH, PM_REMOVE));
    EXPECT_EQ(DispatchMessageW(&message), c.answer) << c.what << ", dispatched";

    g_throw = Throw::kNothing;
    EXPECT_EQ(SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0), kHandlerAnswer)
        << "the window after " << c.what;
  }
  EXPECT_TRUE(IsWindow(window_));
}

}  // namespace
}  // namespace morvale
