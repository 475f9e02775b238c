#pragma once
// What record navigation needs of the search panel, which lives above it: a press on the record
// navigator during a search ends the search, and the panel alone decides how it then looks.
namespace kestrine {

class SearchControl {
public:
    virtual ~SearchControl() = default;
    virtual void endSearch() = 0;
};

}  // namespace kestrine
