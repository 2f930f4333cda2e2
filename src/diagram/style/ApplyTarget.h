#pragma once

// Where a style chosen in a style dialog goes: the selected item, the selected items, every item of the
// diagram, or only the defaults of new items. The values are the rows of the dialogs' apply-to lists.
enum class ApplyTarget : int { SelectedItem = 0, SelectedItems = 1, AllInDiagram = 2, DefaultsOnly = 3 };
