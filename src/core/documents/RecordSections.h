#pragma once
#include <QString>

// Section names of the document record and of the company settings as the editor reads and writes
// them.
namespace documents::section {
inline const QString TEdit = QStringLiteral("TEdit");
inline const QString TComboBox = QStringLiteral("TComboBox");
inline const QString TMemo = QStringLiteral("TMemo");
inline const QString TPanel = QStringLiteral("TPanel");
inline const QString Data = QStringLiteral("Data");
inline const QString CalculationSettings = QStringLiteral("CalculationSettings");
inline const QString PrintFrames = QStringLiteral("PrintFrames");
inline const QString Earnings = QStringLiteral("Earnings");
inline const QString Frames = QStringLiteral("Frames");
}  // namespace documents::section
