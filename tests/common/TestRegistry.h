#pragma once

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

// Each test source registers its QObject test classes; one executable runs them all.
namespace tessvar_test {

using Factory = std::function<QObject*()>;

std::vector<std::pair<const char*, Factory>>& registry();

// The name of the class the test executable is running; empty outside a run.
const char* currentTestClass();

struct Registrar {
    Registrar(const char* name, Factory factory) { registry().emplace_back(name, std::move(factory)); }
};

} // namespace tessvar_test

#define TESSVAR_TEST(Class)                                                                        \
    static const tessvar_test::Registrar tessvarRegistrar_##Class(#Class,                           \
                                                                  []() -> QObject* { return new Class; });
