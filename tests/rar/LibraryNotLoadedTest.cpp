// A library that is missing, or lacks one of the seven functions, leaves the component
// unloaded: every run reports code 50 without calling the library.
#include <gtest/gtest.h>

#include <vector>

#include "RARArc.h"
#ifdef WITH_DOUBLE
#include "UnrarDouble.h"
#endif

TEST(LibraryNotLoaded, EveryRunReportsFiftyWithoutCallingTheLibrary) {
  vcl::TComponent form(nullptr);
  TRAR rar(&form);
  EXPECT_FALSE(rar.LoadedDLL());

  std::vector<int> errors;
  rar.OnError = [&](vcl::TObject* sender, int error) {
    EXPECT_EQ(sender, &rar);
    errors.push_back(error);
  };
  rar.OnExtracting = [](vcl::TObject*, RARHeaderData) { ADD_FAILURE() << "no file event"; };
  rar.SetArchiveName("disk1.rar");
  EXPECT_FALSE(rar.Extract());
  rar.SetArchiveName("");
  EXPECT_FALSE(rar.Extract());
  EXPECT_EQ(errors, (std::vector<int>{kUnrarNotLoaded, kUnrarNotLoaded}));
  EXPECT_EQ(TRAR::GetErrorText(errors.front()), "UNRAR.dll not found");
#ifdef WITH_DOUBLE
  EXPECT_TRUE(unrar_double::Log().empty());
#endif
}
