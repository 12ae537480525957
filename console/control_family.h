#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include <QWidget>

// A family of like controls reached by index (the printer panel's buttons and labels, the demo
// frame's headings and keys). Element 0 exists from the start; further elements are created on
// demand with the parent, size, left edge and font of element 0, hidden, and removed from the
// highest down. A removed element is deleted once the event that removed it has been handled,
// so a button may remove itself from its own click handler.
template <typename Control>
class ControlFamily {
public:
    // `first` is element 0; `made` gives a new element what it needs beyond element 0's geometry
    // (its click handler, for one).
    void adopt(Control* first, std::function<void(Control* element, int index)> made = {}) {
        elements_ = {first};
        made_ = std::move(made);
        if (made_)
            made_(first, 0);
    }

    int count() const { return static_cast<int>(elements_.size()); }

    // Element `index`; out of range is an error (std::out_of_range).
    Control* operator[](int index) const { return elements_.at(static_cast<size_t>(index)); }

    // Makes elements 0 to n - 1 exist: creates the missing ones, removes those above.
    void resize(int n) {
        n = std::max(n, 1);
        while (count() > n) {
            Control* last = elements_.back();
            elements_.pop_back();
            last->hide();
            last->deleteLater();
        }
        Control* const first = elements_.front();
        while (count() < n) {
            auto* element = new Control(first->parentWidget());
            element->setGeometry(first->x(), first->y(), first->width(), first->height());
            element->setFont(first->font());
            element->hide();
            elements_.push_back(element);
            if (made_)
                made_(element, count() - 1);
        }
    }

private:
    std::vector<Control*> elements_;
    std::function<void(Control*, int)> made_;
};
