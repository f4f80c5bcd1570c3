#pragma once
// Parts an archive keeps by reference instead of writing their bytes: undo snapshots share
// the pictures they hold with the document and with one another. While a shelf is open on
// this thread, objects that can write themselves by reference put their part on it and write
// its index; reading the same archive with the same shelf open takes it back.
#include <memory>
#include <vector>

class CArchiveShelf
{
public:
    // The shelf open on this thread, or null.
    static CArchiveShelf* Current() { return current(); }

    // Opens a shelf for the archives written or read until the scope ends.
    class Scope
    {
    public:
        explicit Scope(CArchiveShelf& shelf)
            : m_previous(current())
        {
            current() = &shelf;
        }
        ~Scope() { current() = m_previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CArchiveShelf* m_previous;
    };

    size_t Put(std::shared_ptr<const void> part)
    {
        m_parts.push_back(std::move(part));
        return m_parts.size() - 1;
    }
    // Null for an index the shelf does not hold.
    template <class T> std::shared_ptr<const T> Get(size_t index) const
    {
        return index < m_parts.size() ? std::static_pointer_cast<const T>(m_parts[index]) : nullptr;
    }
    bool IsEmpty() const { return m_parts.empty(); }

private:
    static CArchiveShelf*& current()
    {
        static thread_local CArchiveShelf* shelf = nullptr;
        return shelf;
    }
    std::vector<std::shared_ptr<const void>> m_parts;
};
