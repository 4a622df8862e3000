/*
 * Runs one SQL statement on a session: text, target variables and values are gathered first, and
 * SQLite sees none of them until exec() or column_count() is called. exec() prepares the text if
 * there is no handle, binds the values if they have changed, steps once and copies the row into
 * the variables, so a caller loops until it returns false. Three pieces of state drive this: the
 * handle, whether its values are bound, and whether a run is under way. New text drops all three
 * together with the binders; new values only end the run and force a fresh bind on the same
 * handle.
 */
#include "sqlitepp/statement.h"

#include "connection.h"
#include "positional_text.h"
#include "sqlitepp/exception.h"
#include "sqlitepp/session.h"

#include "StringHelper/StringHelper.h"

#include <limits>
#include <type_traits>

namespace sqlitepp {

namespace {

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

template <typename... Handlers>
struct overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
overloaded(Handlers...) -> overloaded<Handlers...>;

std::string column_text(sqlite3_stmt* handle, int column) {
    // The text pointer first, then its length: the length counts the bytes of the converted value, and text
    // may hold null characters.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    const int size = sqlite3_column_bytes(handle, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

blob column_blob(sqlite3_stmt* handle, int column) {
    // SQLite gives a null pointer for a blob of no bytes as well as for NULL, so both read as an
    // empty vector.
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(handle, column));
    const int size = sqlite3_column_bytes(handle, column);
    return data ? blob(data, data + size) : blob();
}

template <typename T>
T column_integer(sqlite3_stmt* handle, int column) {
    const sqlite3_int64 value = sqlite3_column_int64(handle, column);
    if constexpr (sizeof(T) == 4) {
        // Signed and unsigned 32-bit targets share one range, -2147483648 to 4294967295.
        // 4294967296 throws, while 4294967295 read into a signed variable passes and becomes -1 in
        // the cast.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
            throw exception(SQLITE_MISMATCH,
                            "the value of column " + std::to_string(column + 1) + " does not fit a 32-bit integer");
    }
    return static_cast<T>(value);
}

// One column into a plain variable; NULL gives the type's zero or empty value.
template <typename T>
T column_value(sqlite3_stmt* handle, int column) {
    if constexpr (std::is_same_v<T, bool>) {
        return sqlite3_column_int64(handle, column) != 0;
    } else if constexpr (std::is_integral_v<T>) {
        return column_integer<T>(handle, column);
    } else if constexpr (std::is_same_v<T, double>) {
        return sqlite3_column_double(handle, column);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return column_text(handle, column);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return StringHelper::ToWide(column_text(handle, column));
    } else {
        static_assert(std::is_same_v<T, blob>);
        return column_blob(handle, column);
    }
}

}  // namespace

statement::statement(session& owner) : session_(owner) {}

statement::~statement() { finalize(); }

statement& statement::operator<<(const std::string& text) {
    // The old handle has to go, since exec() prepares only when it has none. Errors in the new
    // text show up at the next exec() or column_count(), not here.
    finalize();
    text_ = text;
    intos_.clear();
    uses_.clear();
    changes_ = 0;
    return *this;
}

statement &statement::operator,(into_binder binder) {
    intos_.push_back(binder);
    return *this;
}

statement &statement::operator,(use_binder binder) {
    // exec() binds only between runs, so without this reset a value added half way would wait
    // until the run had ended.
    if (running_) reset();
    uses_.push_back(std::move(binder));
    bound_ = false;
    return *this;
}

statement& statement::clear_values() {
    if (running_) reset();
    uses_.clear();
    bound_ = false;
    return *this;
}

void statement::prepare() {
    sqlite3* connection = session_.handle();
    // SQLite gives equal names one shared index. In the rewritten text ":id, :id" are two
    // placeholders that take two values.
    const std::string text = detail::positional_text(text_);
    // Held until the error has been read, because another thread's call on the same connection
    // could replace it.
    detail::connection_lock lock(connection);
    const char* tail = nullptr;
    const int result = sqlite3_prepare_v2(connection, text.c_str(), static_cast<int>(text.size()), &handle_, &tail);
    if (result != SQLITE_OK) detail::throw_error(connection, result);
    // Blank text or a mere comment prepares without an error and leaves the handle null.
    if (!handle_) throw exception(SQLITE_MISUSE, "the statement text holds no statement");
    // SQLite would silently leave out everything after the first statement.
    sqlite3_stmt* next = nullptr;
    const int next_result =
        sqlite3_prepare_v2(connection, tail, static_cast<int>(text.c_str() + text.size() - tail), &next, nullptr);
    sqlite3_finalize(next);
    if (next_result != SQLITE_OK || next) {
        // The first statement must not survive either throw: the next exec() would find its handle
        // and run it.
        finalize();
        if (next_result != SQLITE_OK) detail::throw_error(connection, next_result);
        throw exception(SQLITE_MISUSE, "the statement text holds more than one statement");
    }
    bound_ = false;
}

void statement::bind() {
    sqlite3* connection = session_.handle();
    const int placeholders = sqlite3_bind_parameter_count(handle_);
    // SQLite would run a placeholder that has no value as NULL, so a missing value has to be
    // caught here.
    if (static_cast<std::size_t>(placeholders) != uses_.size())
        throw exception(SQLITE_RANGE, "the statement has " + std::to_string(placeholders) + " placeholders but " +
                                          std::to_string(uses_.size()) + " values were given");
    detail::connection_lock lock(connection);
    for (std::size_t i = 0; i < uses_.size(); ++i) {
        // Placeholders are numbered from 1: uses_[0] goes to index 1.
        const int index = static_cast<int>(i) + 1;
        const int result = std::visit(
            overloaded{
                [&](std::monostate) { return sqlite3_bind_null(handle_, index); },
                [&](std::int64_t value) { return sqlite3_bind_int64(handle_, index, value); },
                [&](double value) { return sqlite3_bind_double(handle_, index, value); },
                [&](const std::string& text) {
                    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so they need
                    // not outlive it.
                    return sqlite3_bind_text64(handle_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                },
                [&](const blob& data) {
                    // An empty vector may have no storage at all, and a null pointer would bind NULL.
                    if (data.empty()) return sqlite3_bind_zeroblob(handle_, index, 0);
                    return sqlite3_bind_blob64(handle_, index, data.data(), data.size(), SQLITE_TRANSIENT);
                },
            },
            uses_[i].bound());
        if (result != SQLITE_OK) detail::throw_error(connection, result);
    }
    // Bindings outlast a reset, so later runs skip this method. A throw part way leaves the flag
    // false, and the next exec() binds every value again.
    bound_ = true;
}

void statement::read_row() {
    const int columns = sqlite3_column_count(handle_);
    if (static_cast<std::size_t>(columns) < intos_.size())
        throw exception(SQLITE_RANGE, "the row has " + std::to_string(columns) + " columns but " +
                                          std::to_string(intos_.size()) + " variables were given");
    for (std::size_t i = 0; i < intos_.size(); ++i) {
        const int column = static_cast<int>(i);
        std::visit(
            [&](auto* variable) {
                using T = std::remove_pointer_t<decltype(variable)>;
                // An optional tells NULL from zero or empty text. The type is asked before the
                // value is read, since SQLite leaves it undefined once a read has converted the
                // value.
                if constexpr (is_optional<T>::value) {
                    if (sqlite3_column_type(handle_, column) == SQLITE_NULL)
                        variable->reset();
                    else
                        *variable = column_value<typename T::value_type>(handle_, column);
                } else {
                    *variable = column_value<T>(handle_, column);
                }
            },
            intos_[i].target());
    }
}

bool statement::exec() {
    sqlite3* connection = session_.handle();
    if (!connection) detail::throw_not_open();
    // The session was closed and opened again since: the old statement belongs to the old connection.
    if (handle_ && sqlite3_db_handle(handle_) != connection) finalize();
    if (!handle_) prepare();
    if (!running_) {
        if (!bound_) bind();
        // Cleared once for a run and not for each step: "insert ... returning" changes its rows in
        // the first step, and only a later one reports SQLITE_DONE.
        run_changed_rows_ = false;
    }

    int result;
    {
        detail::connection_lock lock(connection);
        // Counting around the step, under the connection's mutex, tells this statement's changes from those of
        // other threads; sqlite3_changes alone keeps the count of the last insert, update or delete of anyone.
        const sqlite3_int64 before = sqlite3_total_changes64(connection);
        result = sqlite3_step(handle_);
        if (sqlite3_total_changes64(connection) != before) run_changed_rows_ = true;
        if (result == SQLITE_DONE) {
            // Written only at the end of a run; until then changes_ keeps the count from before.
            changes_ = run_changed_rows_ ? sqlite3_changes64(connection) : 0;
        } else if (result != SQLITE_ROW) {
            // Both are read ahead of the reset and under the lock, as later calls on the
            // connection can replace them.
            const std::string message = detail::error_message(connection, result);
            const int system_error = detail::system_error(connection);
            running_ = false;
            sqlite3_reset(handle_);
            throw exception(result, message, system_error);
        }
    }

    if (result == SQLITE_DONE) {
        running_ = false;
        // Ends the read transaction at once and makes the next exec() start over.
        sqlite3_reset(handle_);
        return false;
    }
    running_ = true;
    try {
        read_row();
    } catch (...) {
        // Without this the next exec() would go on with the row after the one that failed; now it
        // starts over.
        reset();
        throw;
    }
    return true;
}

void statement::reset() {
    if (handle_) sqlite3_reset(handle_);
    running_ = false;
}

void statement::finalize() noexcept {
    if (handle_) sqlite3_finalize(handle_);
    handle_ = nullptr;
    // The bindings die with the handle, but text_, uses_ and intos_ stay, so a statement prepared
    // again on a reopened session gets the same values and variables.
    bound_ = false;
    running_ = false;
}

int statement::column_count() {
    if (!handle_ || sqlite3_db_handle(handle_) != session_.handle()) {
        if (!session_.handle()) detail::throw_not_open();
        // Only prepares, with no bind or step, so the count is known before a run and without any
        // values.
        finalize();
        prepare();
    }
    return sqlite3_column_count(handle_);
}

}  // namespace sqlitepp
