// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

// The widget tests need an application object for the whole run; the offscreen platform is
// chosen by the test's environment.
// ctest lists the cases without that environment, and a listing needs no application.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    // Qt hands large image conversions and scalings to its own thread pool, whose queue and
    // hand-over ThreadSanitizer cannot see (Qt is not built with it). With one pooled thread
    // no two of them share that queue; what is left between the pooled thread and the
    // interface thread is named in tests/support/tsan.supp. The program itself gives the pool
    // no work.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    return RUN_ALL_TESTS();
}
