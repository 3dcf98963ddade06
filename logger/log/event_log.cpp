#include "logger/log/event_log.h"

#include "common/atomic_file.h"
#include "logger/log/adif_writer.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

namespace logger {

using common::Result;
using common::Status;
using common::text_member;

namespace {

// Identity of a file's current contents. Every write goes through a rename, so a new write is a
// new inode; size and nanosecond modification time catch edits in place.
struct FileStamp {
    qint64 size = -1;
    qint64 mtime_ns = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stamp_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = static_cast<qint64>(st.st_size);
#ifdef Q_OS_WIN
    stamp.mtime_ns = static_cast<qint64>(st.st_mtime) * 1000000000LL;
#elif defined(Q_OS_MACOS)
    stamp.mtime_ns = static_cast<qint64>(st.st_mtimespec.tv_sec) * 1000000000LL + st.st_mtimespec.tv_nsec;
#else
    stamp.mtime_ns = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
#endif
    stamp.inode = static_cast<quint64>(st.st_ino);
    stamp.device = static_cast<quint64>(st.st_dev);
    return stamp;
}

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<Json> records;
    // The file's bytes when they are known to be in the house style (written by us); empty otherwise.
    std::string house_bytes;
};

std::mutex cache_mutex;
std::unordered_map<QString, CacheEntry>& cache() {
    static std::unordered_map<QString, CacheEntry> entries;
    return entries;
}

QString cache_key(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

void forget(const QString& path) {
    std::lock_guard lock(cache_mutex);
    cache().erase(cache_key(path));
}

void remember(const QString& path, std::shared_ptr<Json> records, std::string house_bytes) {
    const auto stamp = stamp_of(path);
    std::lock_guard lock(cache_mutex);
    if (!stamp) {
        cache().erase(cache_key(path));
        return;
    }
    cache()[cache_key(path)] = CacheEntry{*stamp, std::move(records), std::move(house_bytes)};
}

// The cached entry when it still matches the file; otherwise the file is read and parsed.
struct Loaded {
    EventLog::State state = EventLog::State::missing;
    std::shared_ptr<Json> records;
    std::string house_bytes;
    QString error;
};

Loaded load(const QString& path) {
    Loaded loaded;
    const auto stamp = stamp_of(path);
    if (!stamp) {
        forget(path);
        loaded.records = std::make_shared<Json>(Json::array());
        return loaded;
    }
    {
        std::lock_guard lock(cache_mutex);
        const auto it = cache().find(cache_key(path));
        if (it != cache().end() && it->second.stamp == *stamp) {
            loaded.state = EventLog::State::ok;
            loaded.records = it->second.records;
            loaded.house_bytes = it->second.house_bytes;
            return loaded;
        }
    }
    loaded.records = std::make_shared<Json>(Json::array());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.state = EventLog::State::unreadable;
        loaded.error = file.errorString();
        return loaded;
    }
    const QByteArray bytes = file.readAll();
    try {
        Json parsed = Json::parse(bytes.begin(), bytes.end());
        if (!parsed.is_array()) {
            loaded.state = EventLog::State::unreadable;
            loaded.error = QStringLiteral("isi file bukan array JSON");
            return loaded;
        }
        loaded.state = EventLog::State::ok;
        *loaded.records = std::move(parsed);
        std::lock_guard lock(cache_mutex);
        cache()[cache_key(path)] = CacheEntry{*stamp, loaded.records, {}};
    } catch (const Json::exception& e) {
        loaded.state = EventLog::State::unreadable;
        loaded.error = QString::fromUtf8(e.what());
    }
    return loaded;
}

// House-style bytes of `array_bytes` (a house-style array) with `record` appended, without
// serialising the whole log again. Empty when the bytes do not have the expected shape.
std::string append_in_house_style(const std::string& array_bytes, const Json& record) {
    std::string element = "    " + common::to_house_json(record);
    for (size_t pos = element.find('\n'); pos != std::string::npos; pos = element.find('\n', pos + 1)) {
        element.insert(pos + 1, "    ");
    }
    if (array_bytes == "[]") {
        return "[\n" + element + "\n]";
    }
    constexpr std::string_view tail = "    }\n]";
    if (array_bytes.size() < tail.size() ||
        array_bytes.compare(array_bytes.size() - tail.size(), tail.size(), tail) != 0) {
        return {};
    }
    std::string result;
    result.reserve(array_bytes.size() + element.size() + 4);
    result.append(array_bytes, 0, array_bytes.size() - 2);
    result += ",\n";
    result += element;
    result += "\n]";
    return result;
}

} // namespace

SharedEventLog read_event_log_shared(const QString& path) {
    Loaded loaded = load(path);
    return SharedEventLog{loaded.state, std::move(loaded.records), loaded.error};
}

EventLog read_event_log(const QString& path) {
    const SharedEventLog shared = read_event_log_shared(path);
    EventLog log;
    log.state = shared.state;
    log.error = shared.error;
    if (shared.state == EventLog::State::ok) {
        log.records = *shared.records;
    }
    return log;
}

Status write_event_log(const QString& path, const Json& records) {
    std::string bytes = common::to_house_json(records);
    const Status written =
        common::write_file_atomically(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!written) {
        return written;
    }
    remember(path, std::make_shared<Json>(records), std::move(bytes));
    return written;
}

Result<QString> move_aside_broken_log(const QString& path, const QDateTime& utc) {
    const QString stamp = utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = QStringLiteral("%1.broken-%2").arg(path, stamp);
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = QStringLiteral("%1.broken-%2-%3").arg(path, stamp).arg(n);
    }
    if (!QFile::rename(path, target)) {
        return Result<QString>::failure(QStringLiteral("tidak dapat memindahkan %1 ke %2").arg(path, target));
    }
    return target;
}

std::optional<qsizetype> find_duplicate(const Json& records, const QString& call, const QString& date,
                                        const QString& band, const QString& freq) {
    const std::string c = call.toStdString(), d = date.toStdString(), b = band.toStdString(),
                      f = freq.toStdString();
    const auto equals = [](const Json& record, const char* key, const std::string& value) {
        const auto it = record.find(key);
        return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
    };
    for (qsizetype i = 0; i < static_cast<qsizetype>(records.size()); ++i) {
        const Json& record = records[static_cast<size_t>(i)];
        if (record.is_object() && equals(record, "call", c) && equals(record, "date", d) &&
            equals(record, "band", b) && equals(record, "freq", f)) {
            return i;
        }
    }
    return std::nullopt;
}

QString hhmmss(const QTime& time) {
    return time.toString(QStringLiteral("HHmmss"));
}
QString yyyymmdd(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

SaveOutcome save_contact(const SaveRequest& request, const Json& settings) {
    SaveOutcome outcome;
    outcome.call = request.call.trimmed().toUpper();
    if (outcome.call.isEmpty()) {
        outcome.kind = SaveOutcome::Kind::empty_call;
        return outcome;
    }

    Loaded log = load(request.log_json);
    const QDateTime utc = request.utc.toUTC();
    const QString date = yyyymmdd(utc.date());
    const StationValues station = station_values(settings);

    if (const auto dup = find_duplicate(*log.records, outcome.call, date, station.band, station.freq)) {
        outcome.kind = SaveOutcome::Kind::duplicate;
        outcome.duplicate_time = text_member((*log.records)[static_cast<size_t>(*dup)], "time",
                                             QStringLiteral("waktu tidak diketahui"));
        return outcome;
    }

    const int extra = request.draw_seconds ? request.draw_seconds() : 10;
    ContactRecord record;
    record.date = date;
    record.time = hhmmss(utc.time());
    // The date stays that of the save even when time_off passes midnight.
    record.time_off = hhmmss(utc.time().addSecs(extra));
    record.call = outcome.call;
    record.name = request.name;
    record.prov = request.prov;
    record.operator_ = station.operator_;
    record.mode = station.mode;
    record.band = station.band;
    record.freq = station.freq;
    record.rst_s = request.rst_s;
    record.rst_r = request.rst_r;
    record.grid = request.grid;
    outcome.record = record.to_json();

    // An unreadable log is never overwritten: its bytes go aside before the new array is written.
    if (log.state == EventLog::State::unreadable) {
        auto moved = move_aside_broken_log(request.log_json, utc);
        if (!moved) {
            outcome.kind = SaveOutcome::Kind::failed;
            outcome.error = moved.error();
            return outcome;
        }
        outcome.moved_aside_to = moved.value();
    }

    // The records are changed in place when only the cache holds them besides this save;
    // a reader that still holds a view keeps its own unchanged copy.
    std::shared_ptr<Json> records = std::move(log.records);
    if (records.use_count() > 2) {
        records = std::make_shared<Json>(*records);
    }
    std::string bytes =
        log.house_bytes.empty() ? std::string() : append_in_house_style(log.house_bytes, outcome.record);
    records->push_back(outcome.record);
    if (bytes.empty()) {
        bytes = common::to_house_json(*records);
    }
    const Status written = common::write_file_atomically(
        request.log_json, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!written) {
        records->erase(records->end() - 1);
        forget(request.log_json);
        outcome.kind = SaveOutcome::Kind::failed;
        outcome.error = written.error();
        return outcome;
    }
    remember(request.log_json, std::move(records), std::move(bytes));

    if (const Status appended = export_to_adif(outcome.record, request.log_adif, station_callsign(settings));
        !appended) {
        outcome.kind = SaveOutcome::Kind::failed;
        outcome.error = appended.error();
        return outcome;
    }
    outcome.kind = SaveOutcome::Kind::saved;
    return outcome;
}

} // namespace logger
