#include "support/MainWindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

// A company's folder in the data folder ("DataBase/" + company) is made when the company is taken up:
// at the start-up for the company it starts with, and when the user chooses another one. No lock and no
// write makes it (a share that dropped must not be filled with empty folders), so a fresh data folder
// and a company that never stored anything still work from the first record on.
class CompanyFolderTest : public MainWindowFixture {
protected:
    bool folder(const char* company) const { return QFileInfo(tmp.file(QString("data/DataBase/") + company)).isDir(); }
};

TEST_F(CompanyFolderTest, ACompanyTakenUpGetsItsFolder)
{
    tmp.write("data/SysData/DEFAULTS.INI", "[Common]\r\nLastCompany=0\r\n\r\n[Companies]\r\n0=Alpha\r\n");
    start();
    ASSERT_EQ(appState().currentCompany, "Alpha");
    EXPECT_TRUE(folder("Alpha"));
    EXPECT_FALSE(folder("Standard"));

    QComboBox* companies = form->companyList();
    companies->setCurrentIndex(companies->findText("Standard"));
    emit companies->activated(companies->currentIndex());  // the user's choice
    ASSERT_EQ(appState().currentCompany, "Standard");
    EXPECT_TRUE(folder("Standard"));
    // The record folders follow with the first work in them (inside the company's folder).
    showTab("tshTopInVoice");
    EXPECT_TRUE(QFileInfo(tmp.file("data/DataBase/Standard/Invoice")).isDir());
}

// A computer started while its share is not mounted yet (a laptop before its VPN, a share mounted on demand):
// the data folder is the empty mount point, the shared company list is not there, and the start-up takes up
// "Standard". Its folder is not made there: the records of the first "Neu" would land on the local disk,
// hidden as soon as the share is mounted over them. A data folder that holds anything (its SysData, its
// DataBase) is one the program works in, and the company it starts with gets its folder.
TEST_F(CompanyFolderTest, TheStartUpMakesNoFolderInAnEmptyMountPoint)
{
    for (const bool mounted : {false, true}) {
        SCOPED_TRACE(mounted ? "the share mounted" : "an empty mount point");
        QDir(tmp.file("share")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(tmp.file("share")));
        if (mounted)
            tmp.write("share/SysData/DEFAULTS.INI", "[Companies]\r\n");
        tmp.write("data/SysData/DEFAULTS.INI", "[Common]\r\nPathToDataBase=" + tmp.file("share").toUtf8() + "\r\n");
        start();
        ASSERT_EQ(appState().currentCompany, "Standard");
        EXPECT_EQ(QFileInfo(tmp.file("share/DataBase/Standard")).isDir(), mounted);
        showTab("tshTopInVoice");
        EXPECT_EQ(QFileInfo(tmp.file("share/DataBase")).exists(), mounted);
        form.reset();
    }
}
