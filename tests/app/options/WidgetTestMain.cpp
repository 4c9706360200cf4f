#include <QApplication>

#include <gtest/gtest.h>

// The dialog tests need an application object for the whole run; the offscreen platform is
// chosen by the test's environment.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
