/*
 * Stands in for the statistics page's host in tests. TFakeStatHost answers each window-state query
 * from a public field a test sets. Each NewOwnList call hands out a TFakeOwnList that builds
 * TFakePageItem objects over the shared TFakePageHost, logs list calls in order and counts reads.
 * The host keeps a raw pointer to the latest list in List so a test can set Received or inspect
 * Calls and Reads. The caller owns that list, so List is usable only while the caller keeps it.
 */
#pragma once
// The statistics page's window in memory: its own item list (fake items
// over a TFakePageHost, with the list calls recorded) and the window state
// the page asks for, each a field a test sets.
#include <memory>
#include <string>
#include <vector>

#include "desktop/stats/stat_host.h"
#include "tests/desktop/pages/fake_page_items.h"

namespace surpio::desk::test {

class TFakeOwnList final : public TStatOwnList {
 public:
  TFakeOwnList(TFakePageHost& host, bool received) : Received(received), FHost(host) {}
  // The data type is ignored; each item is owned by Made and the returned pointer stays valid as
  // long as this list lives.
  TPageItem* AddItem(const std::string& title, const std::string& symbol, std::int32_t usage,
                     std::int32_t digits, std::int32_t format, double multiplier,
                     std::int32_t count, std::int32_t /*dataType*/) override {
    Made.push_back(std::make_unique<TFakePageItem>(FHost, title, symbol, usage, digits, format,
                                                   multiplier, count));
    return Made.back().get();
  }
  bool DataReceived() override { return Received; }
  // Clears the received flag as well as logging the call, so a later DataReceived reports false
  // until a test sets Received again.
  void ResetDataReceived() override {
    Received = false;
    Calls.emplace_back("ResetDataReceived");
  }
  void TriggerRead() override {
    ++Reads;
    Calls.emplace_back("TriggerRead");
  }
  void TriggerWrite() override { Calls.emplace_back("TriggerWrite"); }
  void ForceUpdate() override { Calls.emplace_back("ForceUpdate"); }
  TDataItemList* Items() override { return nullptr; }

  std::vector<std::unique_ptr<TFakePageItem>> Made;
  std::vector<std::string> Calls;
  bool Received;
  int Reads = 0;

 private:
  TFakePageHost& FHost;
};

class TFakeStatHost final : public TStatHost {
 public:
  explicit TFakeStatHost(TFakePageHost& host) : FHost(host) {}
  // Seeds the new list with OwnListReceived and records it in List, replacing any earlier pointer;
  // ownership passes to the caller.
  std::unique_ptr<TStatOwnList> NewOwnList() override {
    auto list = std::make_unique<TFakeOwnList>(FHost, OwnListReceived);
    List = list.get();
    return list;
  }
  bool HasMainList() const override { return true; }
  bool Connected() const override { return IsConnected; }
  bool DownloadRunning() const override { return Downloading; }
  bool MainDataReceived() const override { return MainReceived; }
  bool ReadAllowed() const override { return MayRead; }
  bool WriteAllowed() const override { return MayWrite; }
  bool StatTabShown() const override { return TabShown; }
  bool Running() const override { return IsRunning; }
  TDeviceDate DeviceDate() const override { return Date; }

  TFakeOwnList* List = nullptr;
  bool OwnListReceived = false;  // what a new own list reports first
  bool IsConnected = true;
  bool Downloading = false;
  bool MainReceived = true;
  bool MayRead = true;
  bool MayWrite = true;
  bool TabShown = true;
  bool IsRunning = true;
  TDeviceDate Date;

 private:
  TFakePageHost& FHost;
};

}  // namespace surpio::desk::test
