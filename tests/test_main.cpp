// Shared main() of the GoogleTest binaries. gtest_discover_tests runs the binaries right after
// linking, without ctest's environment, so the offscreen platform is chosen here as well.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
