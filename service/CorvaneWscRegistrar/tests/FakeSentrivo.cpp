// A security-center library for the registrar's tests only: it does nothing but write every call it receives,
// one line each, into the file named by CORVANE_FAKE_SENTRIVO_JOURNAL, and when it is unloaded how many of its
// objects are still alive. The call CORVANE_FAKE_SENTRIVO_EMPTY names ("GetDirector", "Antivirus", ...) hands
// back no object, and with CORVANE_FAKE_SENTRIVO_REFUSE set every registration reports failure.

#include "DllHelper/DllObject.h"
#include "Sentrivo/IDirector.h"
#include "Sentrivo/IParameters.h"
#include "Sentrivo/IProduct.h"
#include "Sentrivo/IProductParameters.h"
#include "StringHelper/StringHelper.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace {

std::atomic<int> alive{0};

void Journal(const std::string& line) {
    if (const char* path = std::getenv("CORVANE_FAKE_SENTRIVO_JOURNAL"))
        std::ofstream(path, std::ios::app) << line << "\n";
}

bool Empty(const char* call) {
    const char* setting = std::getenv("CORVANE_FAKE_SENTRIVO_EMPTY");
    return setting && std::string(setting) == call;
}

bool Done() { return std::getenv("CORVANE_FAKE_SENTRIVO_REFUSE") == nullptr; }

template <class Object, class... Arguments>
boost::intrusive_ptr<Object> Make(const char* call, Arguments&&... arguments) {
    if (Empty(call)) return nullptr;
    return DllHelper::Create<Object>(std::forward<Arguments>(arguments)...);
}

struct Counted {
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

struct UnloadReport {
    ~UnloadReport() { Journal("unloaded alive=" + std::to_string(alive.load())); }
} unloadReport;

class ProductParameters : public Sentrivo::IProductParameters, Counted {
  public:
    void DisplayName(const std::wstring& name) override { Journal("DisplayName " + StringHelper::ToNarrow(name)); }
};

class Parameters : public Sentrivo::IParameters, Counted {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override {
        Journal(logger ? "Logger" : "Logger (none)");
    }
    boost::intrusive_ptr<Sentrivo::IProductParameters> FirewallParameters() override {
        Journal("FirewallParameters");
        return Make<ProductParameters>("FirewallParameters");
    }
    boost::intrusive_ptr<Sentrivo::IProductParameters> AntivirusParameters() override {
        Journal("AntivirusParameters");
        return Make<ProductParameters>("AntivirusParameters");
    }
    boost::intrusive_ptr<Sentrivo::IProductParameters> AntispywareParameters() override {
        Journal("AntispywareParameters");
        return Make<ProductParameters>("AntispywareParameters");
    }
    void ProgramPath(const boost::filesystem::path& path) override { Journal("ProgramPath " + path.string()); }
};

class Product : public Sentrivo::IProduct, Counted {
  public:
    explicit Product(std::string name) : name_(std::move(name)) {}
    bool Register() override {
        Journal(name_ + " Register");
        return Done();
    }
    bool Unregister() override {
        Journal(name_ + " Unregister");
        return Done();
    }
    bool SwitchOn(bool) override {
        Journal(name_ + " SwitchOn");
        return true;
    }
    bool SwitchOff() override {
        Journal(name_ + " SwitchOff");
        return true;
    }

  private:
    std::string name_;
};

class Director : public Sentrivo::IDirector, Counted {
  public:
    boost::intrusive_ptr<Sentrivo::IProduct> Firewall() override { return Make<Product>("Firewall", "Firewall"); }
    boost::intrusive_ptr<Sentrivo::IProduct> Antivirus() override { return Make<Product>("Antivirus", "Antivirus"); }
    boost::intrusive_ptr<Sentrivo::IProduct> Antispyware() override {
        return Make<Product>("Antispyware", "Antispyware");
    }
    bool RegisterAll() override {
        Journal("RegisterAll");
        return Done();
    }
    bool UnregisterAll() override {
        Journal("UnregisterAll");
        return Done();
    }
};

}  // namespace

CORVANE_EXPORT boost::intrusive_ptr<Sentrivo::IParameters> GetParameters() {
    Journal("GetParameters");
    return Make<Parameters>("GetParameters");
}

CORVANE_EXPORT boost::intrusive_ptr<Sentrivo::IDirector> GetDirector(
    boost::intrusive_ptr<Sentrivo::IParameters> parameters) {
    Journal(parameters ? "GetDirector" : "GetDirector (no parameters)");
    return Make<Director>("GetDirector");
}
