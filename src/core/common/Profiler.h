#pragma once
#include <QString>

// Measures how long named stretches of work take; active only in debug mode (AppState::debugMode).
// 128 slots, filled from 0 upwards and never emptied during a run.
void ProfilerStart(const QString& name);
void ProfilerStop(const QString& name);
// One line per used slot: "<name> : <s> sec. - <n> calls, each <s/n> sec." + CR LF.
void ProfilerReport(QString& report);
// Empties every slot (tests).
void ProfilerReset();

// RAII: ProfilerStart on construction, ProfilerStop however the scope ends.
class ProfilerSection {
public:
    explicit ProfilerSection(QString name) : m_name(std::move(name)) { ProfilerStart(m_name); }
    ~ProfilerSection() { ProfilerStop(m_name); }
    ProfilerSection(const ProfilerSection&) = delete;
    ProfilerSection& operator=(const ProfilerSection&) = delete;

private:
    QString m_name;
};
