// The widget tests need the framework's application object, started when the tests run, not
// when ctest lists them.
#include <gtest/gtest.h>

#include "vcl/Forms.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "vcl_dirpage_tests";
    static char* argv[] = {name, nullptr};
    vcl::Application->Initialize(argc, argv);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
  return RUN_ALL_TESTS();
}
