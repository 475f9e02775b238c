#pragma once
// A recordset's rowids in order, kept in four bytes each while every one of them fits (as in
// nearly every file: SQLite counts them up from 1), in eight once one does not.
#include <QtGlobal>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrine {

class KeySet {
public:
    size_t size() const { return wide_ ? wideKeys_.size() : narrowKeys_.size(); }
    bool empty() const { return size() == 0; }
    qint64 operator[](size_t i) const { return wide_ ? wideKeys_[i] : qint64(narrowKeys_[i]); }
    qint64 back() const { return (*this)[size() - 1]; }

    void push_back(qint64 rowid)
    {
        if (!wide_ && (rowid < 0 || rowid > qint64(std::numeric_limits<std::uint32_t>::max())))
            widen();
        if (wide_)
            wideKeys_.push_back(rowid);
        else
            narrowKeys_.push_back(std::uint32_t(rowid));
    }
    void insertAt(size_t i, qint64 rowid)
    {
        if (!wide_ && (rowid < 0 || rowid > qint64(std::numeric_limits<std::uint32_t>::max())))
            widen();
        if (wide_)
            wideKeys_.insert(wideKeys_.begin() + qsizetype(i), rowid);
        else
            narrowKeys_.insert(narrowKeys_.begin() + qsizetype(i), std::uint32_t(rowid));
    }
    // The first position whose rowid is not below `rowid`, for keys in ascending order.
    size_t lowerBound(qint64 rowid) const
    {
        size_t lo = 0, hi = size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if ((*this)[mid] < rowid)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    void eraseAt(size_t i)
    {
        if (wide_)
            wideKeys_.erase(wideKeys_.begin() + qsizetype(i));
        else
            narrowKeys_.erase(narrowKeys_.begin() + qsizetype(i));
    }
    // The position of `rowid`, or -1.
    qsizetype indexOf(qint64 rowid) const
    {
        for (size_t i = 0; i < size(); ++i)
            if ((*this)[i] == rowid)
                return qsizetype(i);
        return -1;
    }
    void clear()
    {
        narrowKeys_ = {};
        wideKeys_ = {};
        wide_ = false;
    }

private:
    void widen()
    {
        wideKeys_.assign(narrowKeys_.begin(), narrowKeys_.end());
        narrowKeys_ = {};
        wide_ = true;
    }

    bool wide_ = false;
    std::vector<std::uint32_t> narrowKeys_;
    std::vector<qint64> wideKeys_;
};

}  // namespace kestrine
