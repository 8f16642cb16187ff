// Forks while another thread keeps busy: the child must be able to go on.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#if defined(__unix__)
#include <sys/wait.h>
#include <unistd.h>

namespace test_fork {

// Forks `rounds` times while a thread runs `busy()` over and over; each
// child runs `child()` and must return true within 10 s (a child stuck on a
// lock dies instead of hanging the test).
template <class Busy, class Child>
void children_go_on(int rounds, Busy busy, Child child) {
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop.load(std::memory_order_relaxed)) busy();
  });
  for (int round = 0; round < rounds; ++round) {
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      ::alarm(10);
      ::_exit(child() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ", status " << status;
  }
  stop = true;
  other.join();
}

}  // namespace test_fork
#endif
