// The card maker's sent marks as a program of its own, for the test that kills it while it marks:
//
//   sent_marks_child FOLDER FIRST   marks the contacts FIRST, FIRST+1, ... of FOLDER/logs/HUT.adi as
//                                   sent in FOLDER/logs/HUT.json, one update each, printing
//                                   "marked N" after each
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/sent_marks.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sent_marks_child FOLDER FIRST\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const auto files = tandamo::event_log_files(
        folder, common::Json{{"event_name", "HUT"}, {"my_call", "YB0ZZZ"}, {"my_grid", "OI33jr"}});
    const tandamo::AdifContacts contacts = tandamo::read_adif_file(files.log_adif);
    for (size_t i = size_t(std::atoi(argv[2])); i < contacts.size(); ++i) {
        const auto marked = tandamo::mark_sent(files, contacts, {i}, QDate(2026, 5, 6));
        if (!marked) {
            std::fprintf(stderr, "%s\n", qPrintable(marked.error()));
            return 1;
        }
        std::printf("marked %zu\n", i);
        std::fflush(stdout);
    }
    return 0;
}
