#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolmar64"));
    QLabel w(QStringLiteral("Zolmar64"));
    w.show();
    return app.exec();
}
