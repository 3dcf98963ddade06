// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/log_journal.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// Guards fault_hook, which a test may set on one thread while a save reads it on another.
std::mutex fault_mutex;
LogTailFault fault_hook;

// An empty answer means no fault. The hook runs with fault_mutex held, so a hook that calls
// set_log_tail_fault_for_testing would deadlock.
QString injected_fault(const QString& log_json) {
    std::lock_guard lock(fault_mutex);
    return fault_hook ? fault_hook(log_json) : QString();
}

// "7ZQK log journal 1\n{old length}\n{offset}\n{count}\n" then the count old bytes and "\nend\n".
constexpr char journal_magic[] = "7ZQK log journal 1\n";
// A journal cut short lacks this mark. The old bytes may hold the same text, because the reader
// goes by the count and not by the first match.
constexpr char journal_end[] = "\nend\n";

// Reads errno when called, so it must come before any clean-up that could overwrite it.
Status failure(const QString& path, const char* what) {
    return Status::failure(
        QStringLiteral("%1: %2 (%3)").arg(path, QString::fromLatin1(what), qt_error_string(errno)));
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Moves all `size` bytes with pread or pwrite, however many calls that takes.
template <typename Buffer, typename Io>
bool transfer_all(Io io, int fd, Buffer* data, size_t size, off_t offset) {
    // A size of 0 succeeds without a call, as when the log is only appended to and there are no
    // old bytes.
    while (size > 0) {
        const ssize_t n = io(fd, data, size, offset);
        if (n <= 0) {
            // A signal came before any byte moved: the same call is made again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A count of 0 also fails: for pread the file ended before `size` bytes were read.
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool write_all(int fd, const char* data, size_t size, off_t offset) {
    return transfer_all(::pwrite, fd, data, size, offset);
}

bool read_all(int fd, char* data, size_t size, off_t offset) {
    return transfer_all(::pread, fd, data, size, offset);
}

// The creation or removal of the journal is on disk once its folder is.
bool sync_folder_of(const QString& path) {
    // Opening with O_DIRECTORY gives a descriptor for the folder itself, which fsync needs to put
    // its entries on disk.
    Fd folder(::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY));
    return folder.ok() && ::fsync(folder.get()) == 0;
}

struct Journal {
    qint64 old_length = 0;
    qint64 offset = 0;
    QByteArray old_bytes;
};

// For a log of 100 bytes rewritten from 60, the three number lines are 100, 60 and 40, followed by
// the 40 old bytes.
QByteArray journal_text(const Journal& journal) {
    QByteArray text(journal_magic);
    text.append(QByteArray::number(journal.old_length)).append('\n');
    text.append(QByteArray::number(journal.offset)).append('\n');
    text.append(QByteArray::number(journal.old_bytes.size())).append('\n');
    text.append(journal.old_bytes).append(journal_end);
    return text;
}

// None unless the text is a whole journal.
std::optional<Journal> parse_journal(const QByteArray& text) {
    // Both marks must be there, so a journal whose writing stopped early is refused before its
    // numbers are used.
    if (!text.startsWith(journal_magic) || !text.endsWith(journal_end)) {
        return std::nullopt;
    }
    qsizetype at = static_cast<qsizetype>(std::strlen(journal_magic));
    qint64 numbers[3];
    for (qint64& number : numbers) {
        const qsizetype line_end = text.indexOf('\n', at);
        bool ok = false;
        // A missing line end leaves `ok` false, so it is refused like a line that is no number.
        number = line_end < 0 ? -1 : text.mid(at, line_end - at).toLongLong(&ok);
        if (!ok || number < 0) {
            return std::nullopt;
        }
        at = line_end + 1;
    }
    const qint64 count = numbers[2];
    // The bytes left must be exactly the old bytes and the end mark, and the old bytes must reach
    // the old end of the log: 60 + 40 = 100.
    if (text.size() - at != count + static_cast<qint64>(std::strlen(journal_end)) ||
        numbers[1] + count != numbers[0]) {
        return std::nullopt;
    }
    return Journal{numbers[0], numbers[1], text.mid(at, static_cast<qsizetype>(count))};
}

// Puts the journal's old bytes back and the log's length with them, on disk.
Status restore(const QString& log_json, const Journal& journal) {
    // O_RDWR without O_CREAT: a log that is gone is a failure here, not a new file holding only
    // its tail.
    Fd log(::open(native(log_json).constData(), O_RDWR));
    if (!log.ok()) {
        return failure(log_json, "log tidak dapat dibuka");
    }
    // Works however far the write got. With old length 100 and offset 60, the 40 bytes go back at
    // 60, which also regrows a log already cut shorter, and the truncation drops what a longer
    // tail left beyond 100. Doing it twice gives the same log, so a failed restore can be
    // repeated.
    if (!write_all(log.get(), journal.old_bytes.constData(), static_cast<size_t>(journal.old_bytes.size()),
                   static_cast<off_t>(journal.offset)) ||
        ::ftruncate(log.get(), static_cast<off_t>(journal.old_length)) != 0 || ::fdatasync(log.get()) != 0) {
        return failure(log_json, "log tidak dapat dikembalikan");
    }
    return Status::success();
}

Status remove_journal(const QString& journal_path) {
    // A journal already gone counts as removed.
    if (::unlink(native(journal_path).constData()) != 0 && errno != ENOENT) {
        return failure(journal_path, "jurnal tidak dapat dihapus");
    }
    // Until the folder is synced, a power cut could bring the journal back, and the next rollback
    // would undo a finished write.
    if (!sync_folder_of(journal_path)) {
        return failure(journal_path, "folder jurnal tidak dapat disinkronkan");
    }
    return Status::success();
}

} // namespace

QString log_journal_path(const QString& log_json) {
    return log_json + QStringLiteral(".journal");
}

void set_log_tail_fault_for_testing(LogTailFault fault) {
    std::lock_guard lock(fault_mutex);
    fault_hook = std::move(fault);
}

Status write_log_tail(const QString& log_json, qint64 offset, const QByteArray& tail) {
    const QString journal_path = log_journal_path(log_json);
    Fd log(::open(native(log_json).constData(), O_RDWR));
    if (!log.ok()) {
        return failure(log_json, "log tidak dapat dibuka");
    }
    struct stat status {};
    // An offset equal to the length is allowed and means a plain append; one beyond it would leave
    // a gap in the log.
    if (::fstat(log.get(), &status) != 0 || offset < 0 || offset > status.st_size) {
        return failure(log_json, "panjang log tidak terbaca");
    }
    Journal journal;
    journal.old_length = status.st_size;
    journal.offset = offset;
    journal.old_bytes.resize(static_cast<qsizetype>(status.st_size - offset));
    // The old end is read before anything is written, for the journal on disk and for a rollback
    // within this call.
    if (!read_all(log.get(), journal.old_bytes.data(), static_cast<size_t>(journal.old_bytes.size()),
                  static_cast<off_t>(offset))) {
        return failure(log_json, "akhir log tidak terbaca");
    }

    // 1. The journal, on disk before the log changes.
    {
        const QByteArray text = journal_text(journal);
        Fd file(::open(native(journal_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!file.ok() || !write_all(file.get(), text.constData(), static_cast<size_t>(text.size()), 0) ||
            ::fdatasync(file.get()) != 0) {
            // The message is made before unlink, which may change errno.
            const Status failed = failure(journal_path, "jurnal tidak dapat ditulis");
            ::unlink(native(journal_path).constData());
            return failed;
        }
    }
    // Syncing the file does not secure its name in the folder. Without this step a crash could
    // leave a changed log with no journal beside it.
    if (!sync_folder_of(journal_path)) {
        const Status failed = failure(journal_path, "folder jurnal tidak dapat disinkronkan");
        (void)remove_journal(journal_path);
        return failed;
    }

    // 2. The new tail over the old one, on disk.
    const auto roll_back = [&](Status failed) {
        if (const Status restored = restore(log_json, journal); !restored) {
            // The journal stays: the next save or start rolls the log back.
            return Status::failure(QStringLiteral("%1; %2").arg(failed.error(), restored.error()));
        }
        (void)remove_journal(journal_path);
        return failed;
    };
    // The tail goes out in two parts so that the test hook can stop between them: 7 bytes are
    // written as 3, then 4.
    const size_t half = static_cast<size_t>(tail.size()) / 2;
    if (!write_all(log.get(), tail.constData(), half, static_cast<off_t>(offset))) {
        return roll_back(failure(log_json, "log tidak dapat ditulis"));
    }
    if (const QString fault = injected_fault(log_json); !fault.isEmpty()) {
        return roll_back(Status::failure(fault));
    }
    // The truncation matters when the new tail is shorter: 10 bytes at offset 60 of a 100-byte log
    // must end it at 70, or 30 old bytes would follow.
    if (!write_all(log.get(), tail.constData() + half, static_cast<size_t>(tail.size()) - half,
                   static_cast<off_t>(offset + static_cast<qint64>(half))) ||
        ::ftruncate(log.get(), static_cast<off_t>(offset + tail.size())) != 0 ||
        ::fdatasync(log.get()) != 0) {
        return roll_back(failure(log_json, "log tidak dapat ditulis"));
    }

    // 3. The journal goes: from here on the write stands.
    return remove_journal(journal_path);
}

// Must run before the log is read, since until then the log may hold half a write.
Status roll_back_log_journal(const QString& log_json) {
    const QString journal_path = log_journal_path(log_json);
    QFile file(journal_path);
    if (!file.exists()) {
        return Status::success();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Status::failure(QStringLiteral("%1: %2").arg(journal_path, file.errorString()));
    }
    const auto journal = parse_journal(file.readAll());
    file.close();
    // With an unreadable journal or no log there is nothing to put back, and the journal is just
    // removed.
    if (journal && QFileInfo::exists(log_json)) {
        // The journal is kept when restoring fails, so that a later call can try again.
        if (const Status restored = restore(log_json, *journal); !restored) {
            return restored;
        }
    }
    return remove_journal(journal_path);
}

} // namespace common
