// The records cross the boundary between the component and whichever libunrar.so is loaded:
// both sides must agree on every field they use, with the platform's natural alignment.
#include <gtest/gtest.h>
#include <unrar.h>

#include <cstddef>

TEST(RecordLayout, HeaderDataFieldsSitWhereBothSidesExpectThem) {
  EXPECT_EQ(offsetof(RARHeaderData, ArcName), 0u);
  EXPECT_EQ(offsetof(RARHeaderData, FileName), 260u);
  EXPECT_EQ(offsetof(RARHeaderData, Flags), 520u);
  EXPECT_EQ(offsetof(RARHeaderData, PackSize), 524u);
  EXPECT_EQ(offsetof(RARHeaderData, FileAttr), 552u);
  EXPECT_EQ(offsetof(RARHeaderData, CmtBuf), 560u);  // the pointer aligns to 8
  EXPECT_EQ(offsetof(RARHeaderData, CmtBufSize), 568u);
  EXPECT_EQ(offsetof(RARHeaderData, CmtSize), 572u);
  EXPECT_EQ(offsetof(RARHeaderData, CmtState), 576u);
  EXPECT_EQ(sizeof(RARHeaderData), 584u);
}

TEST(RecordLayout, OpenArchiveDataFieldsSitWhereBothSidesExpectThem) {
  EXPECT_EQ(offsetof(RAROpenArchiveData, ArcName), 0u);
  EXPECT_EQ(offsetof(RAROpenArchiveData, OpenMode), 8u);
  EXPECT_EQ(offsetof(RAROpenArchiveData, OpenResult), 12u);
  EXPECT_EQ(offsetof(RAROpenArchiveData, CmtBuf), 16u);
  EXPECT_EQ(offsetof(RAROpenArchiveData, CmtBufSize), 24u);
  EXPECT_EQ(offsetof(RAROpenArchiveData, CmtSize), 28u);
  EXPECT_EQ(offsetof(RAROpenArchiveData, CmtState), 32u);
  EXPECT_EQ(sizeof(RAROpenArchiveData), 40u);
}
