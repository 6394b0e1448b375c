#include <QApplication>
#include <gtest/gtest.h>

// Fonts, pictures and the viewer need a GUI application (offscreen under CTest).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
