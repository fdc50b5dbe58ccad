#pragma once
#include <QHash>
#include <QString>

namespace db {

// A bounded map of texts to values that, when full, drops the value used
// least recently: a statement run again and again between many others stays
// prepared however many others pass.
template <class T>
class RecentCache {
public:
    explicit RecentCache(int capacity) : m_capacity(capacity) {}

    // The value kept under the key, now the most recently used; null when none.
    T *find(const QString &key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        it->used = ++m_clock;
        return &it->value;
    }
    // Keeps the value, dropping the least recently used one when full.
    void insert(const QString &key, T value)
    {
        if (!m_entries.contains(key) && m_entries.size() >= m_capacity) {
            auto oldest = m_entries.begin();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
                if (it->used < oldest->used)
                    oldest = it;
            m_entries.erase(oldest);
        }
        m_entries.insert(key, Entry{std::move(value), ++m_clock});
    }
    void remove(const QString &key) { m_entries.remove(key); }
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        T value;
        quint64 used = 0;
    };
    int m_capacity;
    quint64 m_clock = 0;
    QHash<QString, Entry> m_entries;
};

} // namespace db
