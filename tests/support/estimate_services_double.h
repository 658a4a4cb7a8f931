// A stand-in of the session services pricing asks for: coefficient records by reference (or by
// model choice and family), currency rates by symbol, a log of the plug-in events and a fixed
// clock. Installed for the life of the object; the production table comes back afterwards.
#pragma once

#include "engine/model/estimate/estimate_services.h"

#include <map>
#include <string>
#include <vector>

class EstimateServicesDouble {
  public:
    struct Event {
        int event;
        std::string name;
        int32_t objectId;
    };
    struct Lookup {
        std::string catalog, reference;
        int family, modelChoice;
    };

    EstimateServicesDouble();
    ~EstimateServicesDouble();
    EstimateServicesDouble(const EstimateServicesDouble&) = delete;
    EstimateServicesDouble& operator=(const EstimateServicesDouble&) = delete;

    // A record with four coefficients, no promotion; key: the reference, or "#model<n>" for a
    // lookup by model choice without reference.
    static SUPCOEFF Record(float pointValue, float purchase, float bottom, float defaultSales);
    void AddRecord(const std::string& key, const SUPCOEFF& record, int vatFlag = 0);
    void SetRates(const std::string& symbol, double rate, double firstRate);
    void SetNow(int64_t now) { now_ = now; }

    std::vector<Event> events;
    std::vector<Lookup> lookups;

  private:
    struct Entry {
        SUPCOEFF record;
        int vat;
    };
    static const SUPCOEFF* CoeffRecord(SUPLIST*, const char*, const char*, int, int, int*);
    static int Rates(const SCENE*, const char*, double*, double*);
    static int FirstSymbol(const SCENE*, char*, int);
    static int Plugins(SCENE*, int, const char*, int32_t);
    static int64_t Now();

    std::map<std::string, Entry> records_;
    std::map<std::string, std::pair<double, double>> rates_;
    int64_t now_ = 0;
    SUPCOEFF last_{};
    ESTIMATESERVICES table_{};
    const ESTIMATESERVICES* previous_ = nullptr;
    EstimateServicesDouble* outer_ = nullptr;
};
