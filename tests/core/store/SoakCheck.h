#pragma once
// The soak test's checks of a finished run (SoakTest.cpp), apart from the run itself, so that a test can
// hand them a run with faults planted and see them fail.
#include <QString>
#include <QStringList>
#include <vector>

// How one computer of the run ended.
struct SoakWorkerEnd {
    QString computer;
    bool normalExit = true;
    int exitCode = 0;
    QString errors;  // what it wrote to stderr
};

// A finished run: the folders as the computers left them and every line they reported (see
// soak_worker.cpp), process by process.
struct SoakRun {
    QString data;        // the data folder, ending with "/"
    QString folder;      // its invoice folder of company "Firma", ending with "/"
    QString seedNumber;  // the number record "1" went out with before the run
    int computers = 0;
    int ms = 0;
    std::vector<SoakWorkerEnd> ends;
    QStringList lines;
};

// Every check of the soak as GoogleTest expectations, with the run's figures printed: the computers
// ended well; nothing lost, no id or number twice; every dead or late lock lifted once and nothing else
// lifted; no own lock lost; no lock of nobody (none left at the end, none lifted that was neither dead
// nor late); no two holders of a lock; no temporary, marker or removal turn left.
void checkSoakRun(const SoakRun& run);
