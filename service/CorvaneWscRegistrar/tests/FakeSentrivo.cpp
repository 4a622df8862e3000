// A security-center library for the registrar's tests only: it does nothing but write every call it receives,
// one line each, into the file named by CORVANE_FAKE_SENTRIVO_JOURNAL, and when it is unloaded how many of its
// objects are still alive.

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

namespace {

std::atomic<int> alive{0};

void Journal(const std::string& line) {
    if (const char* path = std::getenv("CORVANE_FAKE_SENTRIVO_JOURNAL"))
        std::ofstream(path, std::ios::app) << line << "\n";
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
        return DllHelper::Create<ProductParameters>();
    }
    boost::intrusive_ptr<Sentrivo::IProductParameters> AntivirusParameters() override {
        Journal("AntivirusParameters");
        return DllHelper::Create<ProductParameters>();
    }
    boost::intrusive_ptr<Sentrivo::IProductParameters> AntispywareParameters() override {
        Journal("AntispywareParameters");
        return DllHelper::Create<ProductParameters>();
    }
    void ProgramPath(const boost::filesystem::path& path) override { Journal("ProgramPath " + path.string()); }
};

class Product : public Sentrivo::IProduct, Counted {
  public:
    explicit Product(std::string name) : name_(std::move(name)) {}
    bool Register() override {
        Journal(name_ + " Register");
        return true;
    }
    bool Unregister() override {
        Journal(name_ + " Unregister");
        return true;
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
    boost::intrusive_ptr<Sentrivo::IProduct> Firewall() override { return DllHelper::Create<Product>("Firewall"); }
    boost::intrusive_ptr<Sentrivo::IProduct> Antivirus() override { return DllHelper::Create<Product>("Antivirus"); }
    boost::intrusive_ptr<Sentrivo::IProduct> Antispyware() override {
        return DllHelper::Create<Product>("Antispyware");
    }
    bool RegisterAll() override {
        Journal("RegisterAll");
        return true;
    }
    bool UnregisterAll() override {
        Journal("UnregisterAll");
        return true;
    }
};

}  // namespace

CORVANE_EXPORT boost::intrusive_ptr<Sentrivo::IParameters> GetParameters() {
    Journal("GetParameters");
    return DllHelper::Create<Parameters>();
}

CORVANE_EXPORT boost::intrusive_ptr<Sentrivo::IDirector> GetDirector(
    boost::intrusive_ptr<Sentrivo::IParameters> parameters) {
    Journal(parameters ? "GetDirector" : "GetDirector (no parameters)");
    return DllHelper::Create<Director>();
}
