// The workers and passes of a scan run: part of ScannerImpl.cpp, kept apart for its size. Everything here runs on
// the threads of one run and reaches the run only through its Context.

// ---- Engine scanners and their handlers -------------------------------------------------------------------------

template <class Interface>
EnginePtr ScannerImpl<Interface>::CreateMalwareScanner(Context& context) {
    const auto engineDirector = parameters_->AntiMalwareEngine();
    EnginePtr engine = engineDirector ? engineDirector->Scanner() : nullptr;
    if (!engine) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No engine scanner"));
    ApplyScanOptions(engine, context);
    // Kept for the run, so a stop reaches a scan call that is not calling back (an object that takes long, a
    // worker of the engine that does not answer); a stop that came first reaches it too.
    std::lock_guard<std::mutex> lock(context.engines_mutex_);
    context.engines_.push_back(engine);
    if (context.Stopped()) StopEngine(*engine);
    return engine;
}

template <class Interface>
void ScannerImpl<Interface>::StopEngine(CorvaneAntiMalwareEngine::IScanner& engine) {
    try {
        engine.Options()->StopScan();
    } catch (const boost::exception&) {
        CORVANE_SCANNER_LOG(ScannerFunction, "Stop", Logger::LevelDebug, Diagnostic());
    }
}

template <class Interface>
void ScannerImpl<Interface>::ApplyScanOptions(const EnginePtr& engine, Context& context) {
    const boost::intrusive_ptr<IOptions>& options = context.options_;
    const auto engineOptions = engine->Options();
    engineOptions->ScanArchives(options->ScanArchives());
    engineOptions->ScanEmail(options->ScanEmail());
    engineOptions->DeepScan(options->DeepScan());
    // The walk decides what is scanned; the engine must never follow a link the walk left alone.
    engineOptions->FollowLinks(false);
    engineOptions->ScanProc(options->ScanProcesses());
    engineOptions->ScanCookies(options->ScanCookies());
    engineOptions->ScanReg(options->ScanRegistry());
    engineOptions->SmartScan(options->SmartScan());
    engineOptions->ReportCleanArchiveMembers(true);
    engineOptions->CbkFileOnlyStatus(true);
    engineOptions->ReportFlagRegistry(true);
}

template <class Interface>
boost::signals2::connection ScannerImpl<Interface>::AttachMalwareScannerSignalsNoAutoClean(Context& context,
                                                                                           const EnginePtr& engine) {
    // The engine scanner holds its signals and they hold the slot: the slot keeps a plain pointer to the scanner,
    // never a counted one, and is disconnected before the scanner goes.
    CorvaneAntiMalwareEngine::IScanner* scanner = engine.get();
    return engine->Signals()->ScanProgress(
        [this, &context, scanner](boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                                  CorvaneAntiMalwareEngine::ScanAction::Enum*) {
            if (context.Stopped()) {
                try {
                    scanner->Options()->StopScan();
                } catch (const boost::exception&) {
                    CORVANE_SCANNER_LOG(ScannerFunction, "AttachMalwareScannerSignalsNoAutoClean", Logger::LevelError,
                                        Diagnostic());
                }
            }
            if (details) {
                context.progress_->ObjectPath(details->ObjectPath());
                if (details->InnerObject().empty()) lastObjectFlags = details->ScanStatusFlags();
                if (details->ScanStatusFlags() & THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED) EngineStopped(context);
            }
            if (context.MustWaitInEngine()) PauseInEngine(context);
        });
}

template <class Interface>
boost::signals2::connection ScannerImpl<Interface>::AttachMalwareScannerSignalsAutoClean(Context& context,
                                                                                         const EnginePtr& engine) {
    CorvaneAntiMalwareEngine::IScanner* scanner = engine.get();
    return engine->Signals()->ScanProgress(
        [this, &context, scanner](boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                                  CorvaneAntiMalwareEngine::ScanAction::Enum* action) {
            if (context.Stopped()) {
                try {
                    scanner->Options()->StopScan();
                } catch (const boost::exception&) {
                    CORVANE_SCANNER_LOG(ScannerFunction, "AttachMalwareScannerSignalsAutoClean", Logger::LevelDebug,
                                        Diagnostic());
                }
            }
            if (!details) return;
            context.progress_->ObjectPath(details->ObjectPath());
            if (details->ScanStatusFlags() & THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED) EngineStopped(context);
            const ObjectStatus::Enum status = details->ObjectStatus();
            if (status != ObjectStatus::Clean) {
                const auto infectedObjects = context.report_->InfectedObjects();
                const auto existing = infectedObjects->FindByObjectPathAndInnerObject(details);
                if (existing) {
                    existing->ObjectStatus(status);
                } else if (IsDetection(status)) {
                    bool signedByMaker = false;
                    const UniqueFd file = OpenRegularFileForReading(Narrow(details->ObjectPath()));
                    if (file.Valid()) signedByMaker = IsSignedByMaker(file.Get(), Narrow(details->ObjectPath()));
                    if (signedByMaker) {
                        CORVANE_SCANNER_LOG(ScannerFunction, "AttachMalwareScannerSignalsAutoClean", Logger::LevelDebug,
                                            L"tallomir digital signature is valid. path=" << details->ObjectPath());
                    } else if (AddDetectedObject(context, details, file.Get(),
                                                 CorvaneAntiMalwareEngine::ScanAction::Disinfect)) {
                        if (action) *action = CorvaneAntiMalwareEngine::ScanAction::Disinfect;
                    }
                }
            }
            if (context.MustWaitInEngine()) PauseInEngine(context);
        });
}

template <class Interface>
void ScannerImpl<Interface>::EngineStopped(Context& context) {
    if (context.engine_stopped_.exchange(true)) return;
    // The engine may run again by the time it is asked: the failure this run met is its last one.
    std::wstring why;
    if (const auto engine = parameters_->AntiMalwareEngine()) {
        why = engine->Failure();
        if (why.empty()) why = engine->LastFailure();
    }
    if (why.empty()) why = L"the scan engine stopped working";
    context.failure_.Note(Narrow(why));
    // The run's failure line names the reason; the engine module told the failure itself.
    CORVANE_SCANNER_LOG(ScannerFunction, "EngineStopped", Logger::LevelInfo,
                        L"The scan engine judges nothing: the scan stops. " << why);
    StopRun(*context.control_);
}

template <class Interface>
void ScannerImpl<Interface>::CheckRecorded(Context& context,
                                           const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject>& record,
                                           bool detection) {
    if (record && record->Id() != 0 && !record->WriteFailed()) return;
    // What the history did not take is lost to the user: the run must not go on and end as done. A row the store
    // refused is not there at all, so nothing of it can pass for a threat.
    context.history_failed_ = true;
    const std::string why = record ? record->WriteFailure() : std::string();
    context.failure_.Note((detection ? "a threat it found could not be stored: " : "the scan's record could not be stored: ") +
                          (why.empty() ? std::string("the scan history refused it") : why));
    StopRun(*context.control_);
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't record detection"));
}

template <class Interface>
bool ScannerImpl<Interface>::TakeHistoryRoom(Context& context, const std::wstring& path, const std::wstring& parents,
                                             const std::wstring& inner, const std::wstring& threatName) {
    const std::uint64_t bytes =
        Narrow(path).size() + Narrow(parents).size() + Narrow(inner).size() + Narrow(threatName).size();
    {
        const std::lock_guard<std::mutex> lock(context.history_room_mutex_);
        if (context.history_detections_left_ > 0 && context.history_bytes_left_ >= bytes) {
            --context.history_detections_left_;
            context.history_bytes_left_ -= bytes;
            return true;
        }
    }
    // What the history keeps for the run's owner is full: the run ends early with what it recorded, which stays
    // whole and cleanable, instead of growing the user's share without bound.
    ++context.history_not_recorded_;
    if (!context.history_full_.exchange(true)) {
        CORVANE_SCANNER_LOG(ScannerFunction, "AddInfectedObject", Logger::LevelWarning,
                            L"The scan ended early: the scan history holds all it keeps for user "
                                << context.Owner() << L". Path not recorded: " << StringHelper::LoggedPath(path));
        StopRun(*context.control_);
    }
    return false;
}

template <class Interface>
boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> ScannerImpl<Interface>::Record(
    Context& context, const CorvaneScannerHistory::NewDetection& detection) {
    if (!TakeHistoryRoom(context, detection.ObjectPath, detection.ParentContainers, detection.InnerObject,
                         detection.ThreatName))
        return nullptr;
    // Stored whole, in one statement: a refused store leaves no row without its path, status or threat behind.
    const auto record = context.report_->InfectedObjects()->Add(detection);
    const bool threat = IsDetection(detection.ObjectStatus);
    CheckRecorded(context, record, threat);
    if (threat) ++context.threats_found_;
    return record;
}

template <class Interface>
boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> ScannerImpl<Interface>::AddInfectedObject(
    Context& context, const std::wstring& file, ObjectStatus::Enum status, ThreatType::Enum threatType,
    const std::wstring& threatName, int descriptor, CorvaneScannerHistory::NotJudgedReason::Enum notJudged) {
    CorvaneScannerHistory::NewDetection detection;
    // The file the engine read, so the cleaner acts on it and on no other file that takes its path later.
    detection.Identity = FileIdentityOf(descriptor);
    detection.ObjectType = ObjectType::File;
    detection.ObjectPath = file;
    detection.ObjectStatus = status;
    detection.ThreatType = threatType;
    detection.ThreatName = threatName;
    // An object the engine could not judge is listed and left alone; a detection waits for its clean.
    detection.ScanAction = IsDetection(status) ? CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch
                                               : CorvaneAntiMalwareEngine::ScanAction::None;
    detection.NotJudged = IsDetection(status) ? CorvaneScannerHistory::NotJudgedReason::Unknown : notJudged;
    return Record(context, detection);
}

template <class Interface>
boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> ScannerImpl<Interface>::AddDetectedObject(
    Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details, int descriptor,
    CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    CorvaneScannerHistory::NewDetection detection;
    detection.Identity = FileIdentityOf(descriptor);
    detection.ObjectType = details->ObjectType();
    detection.ObjectPath = details->ObjectPath();
    detection.ParentContainers = details->ParentContainers();
    detection.InnerObject = details->InnerObject();
    detection.ObjectStatus = details->ObjectStatus();
    detection.ThreatType = details->ThreatType();
    detection.ThreatName = details->ThreatName();
    detection.ScanAction = action;
    return Record(context, detection);
}

// ---- Exclusions -------------------------------------------------------------------------------------------------

template <class Interface>
bool ScannerImpl<Interface>::IsSubDirectory(const boost::filesystem::path& directory,
                                            const boost::filesystem::path& path) {
    try {
        const boost::filesystem::path absolute = boost::filesystem::absolute(path);
        boost::filesystem::path accumulated;
        auto element = absolute.begin();
        for (auto it = directory.begin(); it != directory.end(); ++it, ++element) {
            if (element == absolute.end()) return false;
            accumulated /= *element;
        }
        return boost::filesystem::equivalent(directory, accumulated);
    } catch (const boost::filesystem::filesystem_error& error) {
        CORVANE_SCANNER_LOG(ScannerFunction, "IsSubDirectory", Logger::LevelError, Wide(error.what()));
        return false;
    }
}

template <class Interface>
bool ScannerImpl<Interface>::IsExtensionExcluded(Context& context, const std::string& path) {
    // Asked for every file: with no excluded extension (the usual case) the name is not even looked at.
    if (context.exclude_extensions_.empty()) return false;
    const std::string extension = ExtensionOf(path);
    if (extension.empty()) return false;
    const std::wstring wide = Wide(AsciiLower(extension));
    return std::find(context.exclude_extensions_.begin(), context.exclude_extensions_.end(), wide) !=
           context.exclude_extensions_.end();
}

template <class Interface>
bool ScannerImpl<Interface>::IsExcluded(Context& context, const boost::filesystem::path& path) {
    for (const boost::filesystem::path& excluded : context.exclude_paths_)
        if (IsSubDirectory(excluded, path)) return true;
    return IsExtensionExcluded(context, path.string());
}

// Inside a walk every folder above an entry has passed the test already, so the entry is excluded only when an
// excluded path names the entry itself: a comparison of identities, without looking at the disk again.
template <class Interface>
bool ScannerImpl<Interface>::IsIdentityExcluded(Context& context, const ObjectIdentity& identity) {
    for (const ObjectIdentity& excluded : context.exclude_identities_)
        if (excluded.device == identity.device && excluded.inode == identity.inode) return true;
    return false;
}

// ---- Counting workers -------------------------------------------------------------------------------------------

template <class Interface>
void ScannerImpl<Interface>::CalculateTotalFilesCount(Context& context) {
    SetThreadPriority();
    const RunLines lines(context.Owner(), context.process_id_);
    const OpensAsCaller asCaller(context.caller_ ? &*context.caller_ : nullptr);
    try {
        while (!context.Stopped()) {
            // A run parked or paused before this worker's first item takes none.
            if (context.MustWait()) Pause(context);
            WorkItem* taken = nullptr;
            if (context.counting_paths_queue_.pop(taken)) {
                const std::unique_ptr<WorkItem> item(taken);
                if (!item)
                    CORVANE_SCANNER_LOG(ScannerFunction, "CalculateTotalFilesCount", Logger::LevelError, L"no path");
                else
                    CountItem(context, *item);
            } else {
                // No counting worker holds work, so no new folder can come.
                if (--context.counting_threads_ == 0) break;
                context.counting_event_->Wait();
                ++context.counting_threads_;
            }
            if (context.MustWait()) Pause(context);
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(ScannerFunction, "CalculateTotalFilesCount", Logger::LevelError, Diagnostic());
    }
    WorkerEnded(context);
    context.counting_event_->Set();
    context.scan_event_->Set();
}

template <class Interface>
void ScannerImpl<Interface>::CountItem(Context& context, const WorkItem& item) {
    if (item.kind == WorkItem::Kind::Folder) {
        CalculateFilesCountInDirectory(context,
                                       DirectoryWalk::Folder{item.path, item.identity, item.boundary, item.place});
        return;
    }
    DirectoryWalk::Kind kind = DirectoryWalk::Kind::RegularFile;
    ObjectIdentity identity;
    // A path that cannot be looked at counts as a file; the scan reports the failure for it.
    DirectoryWalk::Classify(item.path, kind, identity);
    switch (kind) {
        case DirectoryWalk::Kind::Folder:
            if (!IsExcluded(context, item.path))
                CalculateFilesCountInDirectory(context,
                                               DirectoryWalk::Folder{item.path, identity, identity, ObjectPlace()});
            break;
        case DirectoryWalk::Kind::Link:
            CORVANE_SCANNER_LOG(ScannerFunction, "CalculateTotalFilesCount", Logger::LevelDebug,
                                L"symlink. path=" << Quoted(item.path));
            break;
        case DirectoryWalk::Kind::RegularFile:
            if (!IsExcluded(context, item.path)) ++context.total_files_count_;
            break;
        case DirectoryWalk::Kind::Other:
            break;
    }
}

template <class Interface>
void ScannerImpl<Interface>::CalculateFilesCountInDirectory(Context& context, const DirectoryWalk::Folder& folder) {
    DirectoryWalk::Visitor visitor;
    visitor.stopped = [&context] { return context.Stopped(); };
    visitor.accessError = [](const std::string& error) {
        CORVANE_SCANNER_LOG(ScannerFunction, "CalculateFilesCountInDirectory", Logger::LevelDebug,
                            L"couldn't access path. error=" << Wide(error));
    };
    visitor.subFolder = [this, &context](const DirectoryWalk::Folder& sub) {
        if (IsIdentityExcluded(context, sub.identity)) return DirectoryWalk::SubFolderDecision::Skip;
        if (context.counting_threads_.load() < context.counting_threads_limit_.load()) {
            auto item = std::make_unique<WorkItem>(WorkItem{WorkItem::Kind::Folder, sub.path, sub.identity,
                                                            sub.boundary, sub.place, nullptr, std::nullopt});
            if (context.counting_paths_queue_.bounded_push(item.get())) {
                item.release();
                context.counting_event_->Set();
                return DirectoryWalk::SubFolderDecision::HandedOff;
            }
            CORVANE_SCANNER_LOG(ScannerFunction, "CalculateFilesCountInDirectory", Logger::LevelError,
                                L"Couldn't add directory to directories for counting queue. Path: "
                                    << Wide(StringHelper::LoggedPath(sub.path)));
        }
        return DirectoryWalk::SubFolderDecision::Enter;
    };
    visitor.file = [this, &context](const std::string& path, const ObjectIdentity& identity, const ObjectPlace&) {
        if (IsExtensionExcluded(context, path) || IsIdentityExcluded(context, identity)) return;
        ++context.total_files_count_;
    };
    visitor.link = [](const std::string& path) {
        CORVANE_SCANNER_LOG(ScannerFunction, "CalculateFilesCountInDirectory", Logger::LevelDebug,
                            L"symlink. path=" << Quoted(path));
    };
    visitor.afterEntry = [this, &context] {
        if (context.MustWait()) Pause(context);
    };
    try {
        DirectoryWalk::Walk(folder, visitor);
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScannerFunction, "CalculateFilesCountInDirectory", Logger::LevelFatal, Wide(error.what()));
    }
}

// ---- Scanning workers -------------------------------------------------------------------------------------------

template <class Interface>
void ScannerImpl<Interface>::ScanFiles(Context& context) {
    SetThreadPriority();
    const RunLines lines(context.Owner(), context.process_id_);
    const OpensAsCaller asCaller(context.caller_ ? &*context.caller_ : nullptr);
    bool counted = true;
    EnginePtr engine;
    boost::signals2::scoped_connection connection;
    try {
        engine = CreateMalwareScanner(context);
        connection = AttachMalwareScannerSignalsNoAutoClean(context, engine);
        // The files a walk found go to the engine together when it takes several a call: those the queue holds
        // now (never waiting for more), up to a batch that starts at one file and doubles with each batch the
        // engine judged whole, up to its limit; a file it could not judge starts it at one again. So a run's first
        // files, and those after an engine that failed, are in flight one a thread, as the pause and the stop
        // expect of them.
        const std::size_t batchLimit = engine->HandleBatchLimit();
        std::size_t batchSize = 1;
        std::vector<typename Context::HeldItem> batch;
        batch.reserve(batchLimit);
        while (!context.Stopped()) {
            if (context.MustWait()) Pause(context);
            WorkItem* taken = nullptr;
            if (context.scan_paths_queue_.pop(taken)) {
                typename Context::HeldItem item(taken, typename Context::ItemBack{&context});
                typename Context::HeldItem after(nullptr, typename Context::ItemBack{&context});
                if (item && item->kind == WorkItem::Kind::File && batchLimit > 1) {
                    batch.push_back(std::move(item));
                    while (batch.size() < batchSize && context.scan_paths_queue_.pop(taken)) {
                        typename Context::HeldItem next(taken, typename Context::ItemBack{&context});
                        if (next && next->kind == WorkItem::Kind::File) {
                            batch.push_back(std::move(next));
                        } else {
                            after = std::move(next);
                            break;
                        }
                    }
                }
                // The event keeps one wake-up however often it is set, so a burst of pushes wakes one sleeper:
                // each woken worker wakes the next while work is left, or sleepers idle beside a full queue.
                if (!context.scan_paths_queue_.empty()) context.scan_event_->Set();
                if (!batch.empty()) {
                    const bool judged = ScanFileBatch(context, engine, batch);
                    batchSize = judged ? std::min(batchLimit, batchSize * 2) : 1;
                    batch.clear();
                    if (after) ScanItem(context, engine, *after);
                } else if (!item) {
                    CORVANE_SCANNER_LOG(ScannerFunction, "ScanFiles", Logger::LevelError, L"Empty path");
                } else {
                    ScanItem(context, engine, *item);
                }
            } else {
                --context.scanning_threads_;
                counted = false;
                // No thread can still bring work: the rootkit pass feeds its hidden files straight to the engine,
                // and the counting workers run while scanning starts.
                if (context.rootkit_threads_.load() == 0 && context.counting_threads_.load() == 0 &&
                    context.scanning_threads_.load() == 0)
                    break;
                context.scan_event_->Wait();
                ++context.scanning_threads_;
                counted = true;
            }
            if (context.MustWait()) Pause(context);
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanFiles", Logger::LevelError, Diagnostic());
        ++context.failed_scanning_threads_;
        // The others must still be able to find the end.
        if (counted) --context.scanning_threads_;
    }
    connection.disconnect();
    engine.reset();
    WorkerEnded(context);
    context.scan_event_->Set();
}

template <class Interface>
void ScannerImpl<Interface>::ScanItem(Context& context, const EnginePtr& engine, const WorkItem& item) {
    switch (item.kind) {
        case WorkItem::Kind::File:
            ScanFile(context, engine, item.path, item.place);
            return;
        case WorkItem::Kind::Folder:
            ScanDirectory(context, engine, DirectoryWalk::Folder{item.path, item.identity, item.boundary, item.place});
            return;
        case WorkItem::Kind::Listed:
            ScanListedFile(context, engine, item);
            return;
        case WorkItem::Kind::Root:
            break;
    }
    DirectoryWalk::Kind kind = DirectoryWalk::Kind::RegularFile;
    ObjectIdentity identity;
    DirectoryWalk::Classify(item.path, kind, identity);
    switch (kind) {
        case DirectoryWalk::Kind::Folder:
            if (!IsExcluded(context, item.path))
                ScanDirectory(context, engine, DirectoryWalk::Folder{item.path, identity, identity, ObjectPlace()});
            break;
        case DirectoryWalk::Kind::Link:
            CORVANE_SCANNER_LOG(ScannerFunction, "ScanFiles", Logger::LevelDebug,
                                L"symlink. path=" << Quoted(item.path));
            break;
        case DirectoryWalk::Kind::RegularFile:
            if (!IsExcluded(context, item.path)) ScanFile(context, engine, item.path);
            break;
        case DirectoryWalk::Kind::Other:
            break;
    }
}

template <class Interface>
void ScannerImpl<Interface>::ScanDirectory(Context& context, const EnginePtr& engine,
                                           const DirectoryWalk::Folder& folder) {
    CORVANE_SCANNER_LOG(ScannerFunction, "ScanDirectory", Logger::LevelDebug,
                        L"scan directory. path=" << Wide(folder.path));
    DirectoryWalk::Visitor visitor;
    visitor.stopped = [&context] { return context.Stopped(); };
    visitor.accessError = [](const std::string& error) {
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanDirectory", Logger::LevelDebug,
                            L"error accessing file. " << Wide(error));
    };
    visitor.notReadable = [&context] { ++context.not_readable_; };
    // What a scan leaves out must show at the default level: a user's own mount (FUSE, tmpfs) below a scanned
    // folder would otherwise hide its content from every scan without a trace. Once per mount point and scan.
    visitor.mountPoint = [&context](const std::string& path, const std::string& why) {
        {
            std::lock_guard<std::mutex> lock(context.mount_points_mutex_);
            if (!context.mount_points_.insert(path).second) return;
        }
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanDirectory", Logger::LevelInfo,
                            L"Mount point, not entered: " << Wide(why) << L". Path: " << Quoted(path));
    };
    visitor.subFolder = [this, &context](const DirectoryWalk::Folder& sub) {
        if (IsIdentityExcluded(context, sub.identity)) return DirectoryWalk::SubFolderDecision::Skip;
        if (context.scanning_threads_.load() < context.scanning_threads_limit_.load()) {
            auto item = std::make_unique<WorkItem>(WorkItem{WorkItem::Kind::Folder, sub.path, sub.identity,
                                                            sub.boundary, sub.place, nullptr, std::nullopt});
            if (context.scan_paths_queue_.bounded_push(item.get())) {
                item.release();
                context.scan_event_->Set();
                return DirectoryWalk::SubFolderDecision::HandedOff;
            }
            CORVANE_SCANNER_LOG(
                ScannerFunction, "ScanDirectory", Logger::LevelError,
                L"Couldn't push to scan paths queue. Path: " << Wide(StringHelper::LoggedPath(sub.path)));
        }
        return DirectoryWalk::SubFolderDecision::Enter;
    };
    visitor.file = [this, &context, &engine](const std::string& path, const ObjectIdentity& identity,
                                             const ObjectPlace& place) {
        if (IsIdentityExcluded(context, identity) || IsExtensionExcluded(context, path)) return;
        // Files go through the queue so that every scanning worker shares them; a full queue is no reason to
        // leave one out. The item is a spent one filled again.
        WorkItem* item = context.TakeItem();
        item->kind = WorkItem::Kind::File;
        item->path.assign(path);
        item->identity = identity;
        item->boundary = ObjectIdentity();
        item->place.folder = place.folder;
        item->place.relative.assign(place.relative);
        if (context.scan_paths_queue_.bounded_push(item)) {
            context.scan_event_->Set();
        } else {
            context.GiveBack(item);
            ScanFile(context, engine, path, place);
        }
    };
    visitor.link = [](const std::string& path) {
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanDirectory", Logger::LevelDebug, L"symlink. path=" << Quoted(path));
    };
    visitor.afterEntry = [] {};
    try {
        DirectoryWalk::Walk(folder, visitor);
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanDirectory", Logger::LevelFatal, Wide(error.what()));
        return;
    }
    if (context.MustWait()) Pause(context);
}

template <class Interface>
void ScannerImpl<Interface>::ScanFile(Context& context, const EnginePtr& engine, const std::string& file,
                                      const ObjectPlace& place) {
    CORVANE_SCANNER_LOG(ScannerFunction, "ScanFile", Logger::LevelDebug, L"scan file. path=" << Wide(file));
    try {
        // The file is opened here, as only a regular file and never through a link, and the engine reads what was
        // opened: a file swapped for a link or a FIFO after the walk saw it is not read.
        const UniqueFd descriptor = OpenRegularFileForReading(file, place);
        if (!descriptor.Valid()) {
            const int error = errno;
            if (OpensAsCaller::RefusedToCaller(error)) {
                // Not the caller's to read: not scanned for them, and counted instead of named.
                ++context.not_readable_;
                ++context.scanned_files_count_;
                return;
            }
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't open file. Path: " + file, error));
        }
        ScanOpenedFile(context, engine, descriptor.Get(), file);
    } catch (const boost::exception&) {
        // A scan call the run's stop broke off is the stop working, not a fault of this file.
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanFile", context.Stopped() ? Logger::LevelDebug : Logger::LevelError,
                            Diagnostic());
    }
    // Every file given counts once, whatever came of it.
    ++context.scanned_files_count_;
}

template <class Interface>
bool ScannerImpl<Interface>::ScanFileBatch(Context& context, const EnginePtr& engine,
                                           std::vector<typename Context::HeldItem>& items) {
    // Kept by the thread from one batch to the next, with the room of their texts.
    thread_local std::vector<UniqueFd> descriptors;
    thread_local std::vector<int> errors;
    thread_local std::vector<CorvaneAntiMalwareEngine::HandleScan> scans;
    thread_local std::vector<std::size_t> scanned;
    descriptors.resize(items.size());
    errors.assign(items.size(), 0);
    {
        // One span of the caller's identity for the batch's opens, and nothing else in it. Each file is opened
        // as ScanFile opens it: as only a regular file and never through a link, below the folder the walk holds.
        const AsCaller span;
        for (std::size_t i = 0; i < items.size(); ++i) {
            descriptors[i] = OpenRegularFileForReading(items[i]->path, items[i]->place);
            if (!descriptors[i].Valid()) errors[i] = errno;
        }
    }
    scanned.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A run stopped meanwhile leaves the batch as it leaves the work still queued.
        if (context.Stopped()) break;
        if (descriptors[i].Valid()) {
            if (scans.size() <= scanned.size()) scans.emplace_back();
            CorvaneAntiMalwareEngine::HandleScan& scan = scans[scanned.size()];
            scan.handle = HandleOf(descriptors[i].Get());
            StringHelper::ToWide(items[i]->path, scan.path);
            scanned.push_back(i);
            continue;
        }
        if (OpensAsCaller::RefusedToCaller(errors[i])) {
            // Not the caller's to read: not scanned for them, and counted instead of named.
            ++context.not_readable_;
        } else {
            CORVANE_SCANNER_LOG(ScannerFunction, "ScanFile", Logger::LevelError,
                                L"Couldn't open file. Path: " << Wide(items[i]->path) << L". Error: "
                                                              << Wide(std::strerror(errors[i])));
        }
        ++context.scanned_files_count_;
    }
    bool judged = true;
    if (!scanned.empty()) {
        try {
            const InEngine inEngine(*this, context);
            engine->ScanObjectsByHandle(scans, scanned.size(), static_cast<std::int32_t>(context.process_id_));
        } catch (const boost::exception&) {
            CORVANE_SCANNER_LOG(ScannerFunction, "ScanFile", Logger::LevelError, Diagnostic());
            for (std::size_t k = 0; k < scanned.size(); ++k) scans[k].scanned = false;
        }
    }
    for (std::size_t k = 0; k < scanned.size(); ++k) {
        const CorvaneAntiMalwareEngine::HandleScan& scan = scans[k];
        const std::size_t i = scanned[k];
        // A file the engine did not get to because the run was stopped is left, as the work still queued is:
        // neither scanned nor counted.
        if (!scan.scanned && context.Stopped()) continue;
        if (!scan.scanned || (scan.scanFlags & THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED)) judged = false;
        try {
            if (scan.scanned)
                RecordVerdict(context, descriptors[i].Get(), items[i]->path, scan.path, scan.status, scan.threatType,
                              scan.threatName, scan.scanFlags, false);
            else
                CORVANE_SCANNER_LOG(ScannerFunction, "ScanFile", Logger::LevelError,
                                    scan.error << L". Path: " << scan.path);
        } catch (const boost::exception&) {
            CORVANE_SCANNER_LOG(ScannerFunction, "ScanFile", Logger::LevelError, Diagnostic());
        }
        // Every file given counts once, whatever came of it.
        ++context.scanned_files_count_;
    }
    for (UniqueFd& descriptor : descriptors) descriptor = UniqueFd();
    return judged;
}

template <class Interface>
void ScannerImpl<Interface>::ScanListedFile(Context& context, const EnginePtr& engine, const WorkItem& item) {
    // A user's files past that user's share of the scan's time are counted in the user's line, not scanned; the
    // machine's own past theirs in the machine's (root's).
    const auto share = context.shares_of_files_.find({item.identity.device, item.identity.inode});
    const std::optional<std::uint32_t> user =
        share == context.shares_of_files_.end() ? std::nullopt : std::optional<std::uint32_t>(share->second);
    if (user && context.time_shares_.Spent(*user)) {
        context.time_shares_.LeftOut(*user);
        --context.total_files_count_;
        return;
    }
    const TimeHelper::Clock::SteadyTime started = clock_->Steady();
    BOOST_SCOPE_EXIT_ALL(&) {
        if (user) context.time_shares_.Spend(*user, clock_->Steady() - started);
    };
    // A file a user's own start-up entry named is read with that user's access, as it was found.
    const OpensAsCaller asUser(item.user ? &*item.user : nullptr);
    // Through the descriptor the pass held for a file its path no longer leads to; else by its path, without links,
    // where a FUSE mount made over the path since it was listed is not entered.
    OpenedObject opened;
    if (item.held)
        opened = OpenHeldObject(item.held->Get(), Opening::File);
    else if (!context.fuse_mounts_.Below(item.path))
        opened = OpenObject(item.path, ObjectPlace(), Opening::File);
    const UniqueFd descriptor = std::move(opened.descriptor);
    if (!descriptor.Valid() || opened.status.st_dev != item.identity.device ||
        opened.status.st_ino != item.identity.inode) {
        // Nothing was there to scan (its process ended, or the path leads to another file now): it leaves what the
        // run had to do as well.
        --context.total_files_count_;
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanListedFile", Logger::LevelDebug,
                            L"gone since it was listed. path=" << Quoted(item.path));
        return;
    }
    try {
        ScanOpenedFile(context, engine, descriptor.Get(), item.path, true);
    } catch (const boost::exception&) {
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanListedFile",
                            context.Stopped() ? Logger::LevelDebug : Logger::LevelError, Diagnostic());
    }
    ++context.scanned_files_count_;
}

template <class Interface>
void ScannerImpl<Interface>::ScanOpenedFile(Context& context, const EnginePtr& engine, int descriptor,
                                            const std::string& file, bool listed) {
    const std::wstring path = Wide(file);
    ObjectStatus::Enum status = ObjectStatus::Clean;
    ThreatType::Enum threatType = ThreatType::Virus;
    std::wstring threatName;
    lastObjectFlags = 0;
    {
        const InEngine inEngine(*this, context);
        engine->ScanObjectByHandle(HandleOf(descriptor), path, 0, status, threatType, threatName,
                                   static_cast<std::int32_t>(context.process_id_), true);
    }
    RecordVerdict(context, descriptor, file, path, status, threatType, threatName, lastObjectFlags, listed);
}

template <class Interface>
void ScannerImpl<Interface>::RecordVerdict(Context& context, int descriptor, const std::string& file,
                                           const std::wstring& path, ObjectStatus::Enum status,
                                           ThreatType::Enum threatType, const std::wstring& threatName,
                                           std::int32_t objectFlags, bool listed) {
    // Whatever the verdict, it says nothing of what the closed archive holds: the report counts it.
    if (objectFlags & THREAT_SCANNER_SCAN_FLAG_ARCHIVE_NOT_OPENED) ++context.archives_not_opened_;
    if (IsDetection(status)) {
        if (IsSignedByMaker(descriptor, file)) {
            CORVANE_SCANNER_LOG(ScannerFunction, "ScanFile", Logger::LevelDebug,
                                L"tallomir digital signature is valid. path=" << path);
        } else {
            AddInfectedObject(context, path, status, threatType, threatName, descriptor);
            if (!context.threat_detected_.exchange(true)) signals_->threatDetected();
        }
    } else if (status == ObjectStatus::ScanFailed || status == ObjectStatus::PasswordProtected) {
        // Not scanned in full (a limit of the engine, protected content, content it could not read): listed, so
        // the user sees what was not looked at. Nothing is done to it. What the system pass lists is whatever the
        // machine's users run: past a bound of such rows the rest are counted, not written.
        if (listed && context.listed_rows_.fetch_add(1) >= ListedRowsLimit) {
            ++context.not_listed_;
            return;
        }
        AddInfectedObject(context, path, status, threatType, threatName, descriptor,
                          NotJudgedReasonOf(status, objectFlags));
    }
}

template <class Interface>
void ScannerImpl<Interface>::ScanFileHandle(Context& context, const EnginePtr& engine, const std::wstring& file,
                                            const std::wstring& name) {
    // Read access is all a scan needs: a file that cannot be written (read-only, or in use) is scanned all the same.
    const UniqueFd descriptor = OpenRegularFileForReading(Narrow(file));
    if (!descriptor.Valid()) {
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanFileHandle", Logger::LevelError,
                            L"Couldn't create file. Path: " << StringHelper::LoggedPath(file));
        return;
    }
    try {
        ObjectStatus::Enum status = ObjectStatus::Clean;
        ThreatType::Enum threatType = ThreatType::Virus;
        std::wstring threatName;
        {
            const InEngine inEngine(*this, context);
            engine->ScanObjectByHandle(HandleOf(descriptor.Get()), name, 0, status, threatType, threatName,
                                       static_cast<std::int32_t>(context.process_id_), true);
        }
        if (IsDetection(status)) AddInfectedObject(context, file, status, threatType, threatName, descriptor.Get());
    } catch (const boost::exception&) {
        CORVANE_SCANNER_LOG(ScannerFunction, "ScanFileHandle", Logger::LevelDebug, Diagnostic());
    }
}

// ---- System pass ------------------------------------------------------------------------------------------------

// The engine itself reads what these passes look at (processes, devices, the rootkit engine's own walk), as the
// service: nothing there could be opened with the caller's access, so a run for a caller leaves them out.
template <class Interface>
bool ScannerImpl<Interface>::WholeMachinePassLeftOut(const Context& context, const wchar_t* pass) {
    if (!context.caller_) return false;
    CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelInfo,
                        L"The " << pass << L" pass is left out: the scan runs for user " << context.caller_->uid
                                << L", who is no administrator");
    return true;
}

template <class Interface>
void ScannerImpl<Interface>::RunSystemScan(Context& context) {
    const boost::intrusive_ptr<IOptions>& options = context.options_;
    if (!options->ScanProcesses() && !options->ScanRegistry() && !options->ScanCookies()) return;
    if (WholeMachinePassLeftOut(context, L"system")) return;
    CORVANE_SCANNER_LOG(ScannerFunction, "RunSystemScan", Logger::LevelInfo, L"Run system scan");
    ++context.worker_threads_;
    context.system_thread_ = boost::thread([this, &context] { SystemScan(context); });
}

template <class Interface>
void ScannerImpl<Interface>::SystemScan(Context& context) {
    SetThreadPriority();
    const RunLines lines(context.Owner(), context.process_id_);
    try {
        const EnginePtr engine = CreateMalwareScanner(context);
        boost::signals2::scoped_connection connection(AttachMalwareScannerSignalsAutoClean(context, engine));
        context.pending_seconds_ += SystemScanSeconds;
        try {
            const InEngine inEngine(*this, context);
            engine->ScanObject(ObjectType::File, SystemObject, static_cast<std::int32_t>(context.process_id_), true);
        } catch (...) {
            context.pending_seconds_ -= SystemScanSeconds;
            throw;
        }
        ListFiles(context);
        context.pending_seconds_ -= SystemScanSeconds;
    } catch (...) {
        // Whatever went wrong ends this pass, never the service: the other passes and the workers go on.
        CORVANE_SCANNER_LOG(ScannerFunction, "SystemScan", Logger::LevelError, L"System scan failed. " << Diagnostic());
    }
    WorkerEnded(context);
}

// The files the running programs are made of and those the start-up entries run go to the scanning workers, which
// scan them as files: counted, recorded, and listed as not judged when not scanned whole. They start after this
// pass, so everything is queued first: the machine's own first (its start-up entries, system units and profiles
// and what they run, then the programs of root and the system users), then the users', taken from each user in
// turn; a quick scan gives each user a share of its time (TimeShares).
template <class Interface>
void ScannerImpl<Interface>::ListFiles(Context& context) {
    const boost::intrusive_ptr<IOptions>& options = context.options_;
    const auto stopped = [&context] { return context.Stopped(); };
    ListedFiles listed;
    context.fuse_mounts_ = FuseMounts::Read();
    // The entries are listed before the programs, so a file the machine's entries run is the machine's whoever
    // maps it.
    if (options->ScanRegistry()) AddStartupFiles(listed, StartupRoot(), context.fuse_mounts_, stopped);
    const std::size_t entries = listed.Files().size();
    if (options->ScanProcesses()) {
        // The pass reads the process table for a share of the scan's time at the most: the processes whose maps
        // hold it longest cannot take the time of everything else.
        const auto until = clock_->Steady() + ProcessTableSeconds;
        AddRunningProgramFiles(listed, context.fuse_mounts_, [&] { return stopped() || clock_->Steady() >= until; });
    }
    const std::size_t programs = listed.Files().size() - entries;
    if (listed.Full())
        CORVANE_SCANNER_LOG(ScannerFunction, "ListFiles", Logger::LevelWarning,
                            L"More running programs' and start-up entries' files than a scan lists; those past "
                                << ListedFiles::Limit << L" are not scanned");
    // What the pass did not take (what is no file, each user's files past the bound) is told in the report and in
    // the progress, as the paths asked for and not scanned are.
    // The users' lines of files past their bound are written when the run ends, with what their share of the time
    // left out: one line per user.
    std::vector<CorvaneScannerHistory::PathNotScanned> notScanned;
    for (const CorvaneScannerHistory::PathNotScanned& line : listed.NotScanned())
        if ((line.reason != CorvaneScannerHistory::NotScannedReason::NotAFile ||
             !IsExcluded(context, Narrow(line.path))) &&
            line.reason != CorvaneScannerHistory::NotScannedReason::PastTheBound)
            notScanned.push_back(line);
    AddNotScanned(context, notScanned);
    context.past_the_bound_ = listed.PastTheBoundByUser();
    if (context.scan_type_ == CorvaneCommon::ScanType::Quick) {
        const auto part = [this](int divisor) {
            return std::chrono::duration_cast<TimeShares::Duration>(
                std::chrono::duration<double>(quickScanSeconds_ / divisor));
        };
        context.time_shares_.Start(part(QuickScanUserShareDivisor), context.scanning_threads_limit_.load());
        context.time_shares_.Bound(MachinesShare, part(QuickScanMachineShareDivisor));
    }
    std::uint64_t queued = 0;
    for (const auto& [listedFile, owner] : listed.ScanOrder(0, entries)) {
        const ListedFile& file = *listedFile;
        if (context.Stopped()) break;
        if (IsExcluded(context, file.path)) continue;
        auto item = std::make_unique<WorkItem>(WorkItem{WorkItem::Kind::Listed, file.path, file.identity,
                                                        ObjectIdentity(), ObjectPlace(), file.held, file.user});
        context.shares_of_files_[{file.identity.device, file.identity.inode}] =
            MachinesOwner(owner) ? MachinesShare : owner;
        if (!context.scan_paths_queue_.push(item.get())) {
            CORVANE_SCANNER_LOG(ScannerFunction, "ListFiles", Logger::LevelError,
                                L"Couldn't add a file to the scan queue. Path: " << Quoted(file.path));
            continue;
        }
        item.release();
        ++queued;
    }
    context.listed_files_ += queued;
    context.total_files_count_ += queued;
    CORVANE_SCANNER_LOG(ScannerFunction, "ListFiles", Logger::LevelInfo,
                        L"Files of running programs: " << programs << L", of start-up entries: " << entries
                                                       << L", to scan: " << queued);
}

// ---- Boot-sector pass -------------------------------------------------------------------------------------------

template <class Interface>
void ScannerImpl<Interface>::RunBootSectorsScan(Context& context) {
    if (!context.options_->ScanBootSectors() || WholeMachinePassLeftOut(context, L"boot-sector")) return;
    CORVANE_SCANNER_LOG(ScannerFunction, "RunBootSectorsScan", Logger::LevelInfo, L"Run boot sectors scan");
    ++context.worker_threads_;
    context.boot_sectors_thread_ = boost::thread([this, &context] { BootSectorsScan(context); });
}

template <class Interface>
void ScannerImpl<Interface>::BootSectorsScan(Context& context) {
    SetThreadPriority();
    const RunLines lines(context.Owner(), context.process_id_);
    try {
        const EnginePtr engine = CreateMalwareScanner(context);
        boost::signals2::scoped_connection connection(AttachMalwareScannerSignalsAutoClean(context, engine));
        const FileSystemHelper::Drives drives;
        context.total_files_count_ += drives.size();
        for (const auto& drive : drives) {
            if (context.Stopped()) break;
            if (drive->Type() == FileSystemHelper::DriveType::Fixed) {
                try {
                    const InEngine inEngine(*this, context);
                    engine->ScanObject(ObjectType::BootSector, BootSectorObject(*drive),
                                       static_cast<std::int32_t>(context.process_id_), true);
                } catch (const boost::exception&) {
                    CORVANE_SCANNER_LOG(ScannerFunction, "BootSectorsScan", Logger::LevelError, Diagnostic());
                }
            }
            ++context.scanned_files_count_;
        }
    } catch (...) {
        // Whatever went wrong ends this pass, never the service: the other passes and the workers go on.
        CORVANE_SCANNER_LOG(ScannerFunction, "BootSectorsScan", Logger::LevelError,
                            L"Boot sectors scan failed. " << Diagnostic());
    }
    WorkerEnded(context);
}

// ---- Rootkit pass -----------------------------------------------------------------------------------------------

template <class Interface>
void ScannerImpl<Interface>::RunRootkitScan(Context& context) {
    if (context.paths_.empty() || !context.options_->ScanRootkits() || WholeMachinePassLeftOut(context, L"rootkit"))
        return;
    CORVANE_SCANNER_LOG(ScannerFunction, "RunRootkitScan", Logger::LevelInfo, L"Run rootkit scan");
    // Counted before it runs, so the scanning workers started next wait for what it may still find.
    ++context.worker_threads_;
    ++context.rootkit_threads_;
    context.threads_.create_thread([this, &context] { RootkitScan(context); });
}

template <class Interface>
void ScannerImpl<Interface>::RootkitScan(Context& context) {
    SetThreadPriority();
    const RunLines lines(context.Owner(), context.process_id_);
    try {
        const auto director = parameters_->AntiRootkitEngine();
        std::shared_ptr<Detail::RootkitScan> rootkitScanner;
        if (director) {
            try {
                rootkitScanner = rootkitScannerFactory_(director, context.paths_);
            } catch (const boost::exception&) {
                CORVANE_SCANNER_LOG(ScannerFunction, "CreateRootkitScanner", Logger::LevelError, Diagnostic());
            }
        }
        if (rootkitScanner) {
            const EnginePtr engine = CreateMalwareScanner(context);
            boost::signals2::scoped_connection connection(AttachMalwareScannerSignalsNoAutoClean(context, engine));
            Detail::RootkitScan::Handlers handlers;
            Detail::RootkitScan* scanner = rootkitScanner.get();
            handlers.progress = [this, &context, scanner](const std::wstring& path) {
                try {
                    if (context.MustWait()) Pause(context);
                    if (context.Stopped()) scanner->Stop();
                    context.progress_->ObjectPath(path);
                } catch (const boost::exception&) {
                    CORVANE_SCANNER_LOG(ScannerFunction, "RootkitScan", Logger::LevelError, Diagnostic());
                }
            };
            handlers.hiddenFile = [this, &context, &engine](const std::wstring& first, const std::wstring& second,
                                                            bool* abort) {
                if (context.Stopped()) {
                    if (abort) *abort = true;
                    return;
                }
                // Opened and recorded by the second text, named to the engine by the first.
                ScanFileHandle(context, engine, second, first);
            };
            handlers.hiddenProcess = [this, &context, &engine](const std::wstring& first, const std::wstring& second,
                                                               bool* abort) {
                if (context.Stopped()) {
                    if (abort) *abort = true;
                    return;
                }
                ScanFileHandle(context, engine, first, std::wstring());
                ScanFileHandle(context, engine, second, std::wstring());
            };
            rootkitScanner->Scan(handlers);
        }
    } catch (...) {
        // Whatever went wrong ends this pass, never the service: the other passes and the workers go on.
        CORVANE_SCANNER_LOG(ScannerFunction, "RootkitScan", Logger::LevelError,
                            L"Rootkit scan failed. " << Diagnostic());
    }
    --context.rootkit_threads_;
    WorkerEnded(context);
    context.scan_event_->Set();
}
