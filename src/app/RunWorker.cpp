#include "app/RunWorker.h"

#include <QMetaObject>

#include <exception>

#include "numeric/FloatingPointControl.h"
#include "numeric/X87.h"

TRunWorker::TRunWorker() : Runner(new QObject)
{
  Thread.setObjectName(QStringLiteral("vemrix runs"));
  Runner->moveToThread(&Thread);
  connect(&Thread, &QThread::finished, Runner, &QObject::deleteLater);
  Thread.start();
}

TRunWorker::~TRunWorker()
{
  Thread.quit();
  Thread.wait();
}

void TRunWorker::Start(std::function<void()> Job, uint32_t Mxcsr, TDone Done)
{
  QMetaObject::invokeMethod(
      Runner,
      [this, Job = std::move(Job), Mxcsr, Done = std::move(Done)] {
        RecoverX87();  // an empty register stack and the standing control word
        SetMxcsr(Mxcsr);
        std::optional<std::string> Error;
        try {
          Job();
        } catch (const std::exception& Raised) {
          Error = Raised.what();
        } catch (...) {
          Error = "Unknown error";
        }
        QMetaObject::invokeMethod(
            this,
            [Done, Error] {
              // The run may have changed the standing word (the control-word sub-test chooses
              // the selections, a trap keeps the combination it arose under): the window's
              // thread takes it on, so that the next choice there applies to the word the
              // selections show.
              LoadStandingControlWord(StandingControlWord);
              Done(Error);
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}
