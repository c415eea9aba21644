#include "sprites/ordered_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qzgfx {
namespace {

// Each worker counts the jobs it ran, so that a test sees the contexts are apart.
struct Counter {
  int jobs = 0;
};

class OrderedJobsTest : public ::testing::TestWithParam<int> {};

// Later jobs that finish first still come back after the earlier ones, and
// no more are given than the window holds.
TEST_P(OrderedJobsTest, ResultsComeBackInTheOrderTheJobsWereGiven) {
  int prepared = 0;
  sprites::OrderedJobs<Counter, int> jobs(GetParam(), [&prepared](Counter&) { ++prepared; });
  std::vector<int> results;
  for (int job = 0; job < 200; ++job) {
    while (jobs.full()) results.push_back(jobs.takeOldest());
    jobs.add([job](Counter& counter) {
      ++counter.jobs;
      // The first of every eight takes longest.
      if (job % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      return job;
    });
  }
  while (!jobs.empty()) results.push_back(jobs.takeOldest());
  ASSERT_EQ(results.size(), 200u);
  for (int job = 0; job < 200; ++job) EXPECT_EQ(results[job], job);
  EXPECT_LE(prepared, GetParam());
}

TEST_P(OrderedJobsTest, AJobsFailureComesOutWhereItsResultWouldHave) {
  sprites::OrderedJobs<Counter, int> jobs(GetParam(), [](Counter&) {});
  jobs.add([](Counter&) { return 1; });
  jobs.add([](Counter&) -> int { throw std::runtime_error("no room"); });
  jobs.add([](Counter&) { return 3; });
  EXPECT_EQ(jobs.takeOldest(), 1);
  EXPECT_THROW(jobs.takeOldest(), std::runtime_error);
  EXPECT_EQ(jobs.takeOldest(), 3);
}

INSTANTIATE_TEST_SUITE_P(Workers, OrderedJobsTest, ::testing::Values(1, 2, 8));

}  // namespace
}  // namespace qzgfx
