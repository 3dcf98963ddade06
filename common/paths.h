// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace common {

// The current directory in which the program was started.
QString working_dir();
// The folder that holds the running executable.
QString program_dir();
// The installed package's read-only data folder when `program_dir` is where the package puts
// the programs, else an empty text. A build tree or a copied folder has none.
QString installed_data_dir(const QString& program_dir);
// The read-only "resources" folder that ships with the programs: beside the executable, one level
// up, or in the installed data folder; the working directory when there is none.
QString resources_dir();
// Where the logger keeps its own files (the callsign cache): the program directory, as in a build
// tree or a copied folder, unless the programs are installed or that folder is not writable; then
// the user's data folder. Not created here: the first write makes it.
QString program_data_dir(const QString& program_dir);

// Creates `folder` (and its parents) when missing. Returns false when it cannot be made.
bool ensure_folder(const QString& folder);

// Event names and callsigns become parts of file names. A name is safe when it is not empty and
// holds no "/", "\", "..", control character, nor any of : * ? " < > |.
bool is_safe_file_name_part(const QString& name);
// Every unsafe character becomes "-" (".." becomes "--"); an empty name stays empty.
QString to_safe_file_name_part(const QString& name);

} // namespace common
