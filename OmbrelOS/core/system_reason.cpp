/*
 * Turns a failed file operation into the phrase that closes an error message. An errno value goes
 * through a table that gives related numbers one phrase. A QFileDevice's own error code is
 * consulted only when the caller has no number. Both routes end in the phrase of of(0) when
 * nothing is known, so a caller gets some text in every case.
 */
#include "core/system_reason.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace SystemReason {

QString of(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("o ficheiro ou a pasta não existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("o acesso foi recusado");
    case ENOSPC:
    // A used-up quota reads as a full disk, though the disk itself may still have room.
    case EDQUOT:
        return QStringLiteral("o disco está cheio");
    case EROFS:
        return QStringLiteral("o disco só permite leitura");
    case EISDIR:
        return QStringLiteral("é uma pasta, não um ficheiro");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case ENAMETOOLONG:
        return QStringLiteral("o caminho é demasiado longo");
    case ELOOP:
        return QStringLiteral("o caminho dá voltas por ligações simbólicas");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("há ficheiros abertos demais neste momento");
    case EIO:
        return QStringLiteral("o disco deu um erro de leitura ou de escrita");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("está a ser usado por outro programa");
    // A non-blocking lock that is held elsewhere fails with this. On Linux it is the same number
    // as EAGAIN, so a further case for EAGAIN would not compile.
    case EWOULDBLOCK:
        return QStringLiteral("está bloqueado por outro programa");
    case ENOLCK:
    case EOPNOTSUPP:
        return QStringLiteral("o sistema de ficheiros não permite esta operação");
    case ENOMEM:
        return QStringLiteral("falta memória");
    case EFBIG:
        return QStringLiteral("o ficheiro é grande demais para este disco");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("o dispositivo não está disponível");
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case ETIMEDOUT:
        return QStringLiteral("a ligação à pasta partilhada falhou");
    default:
        // 0 stands for no known number. Any other number not listed is shown as it is: 32 gives "o
        // sistema recusou (erro n.º 32)".
        return error == 0 ? QStringLiteral("o sistema não disse porquê")
                          : QStringLiteral("o sistema recusou (erro n.º %1)").arg(error);
    }
}

QString of(const QFileDevice &file, int error)
{
    // The system's number says more than Qt's code, so it wins: ENOSPC beside a WriteError tells
    // of a full disk, not just of a failed write.
    if (error != 0)
        return of(error);
    // Qt refuses to open a folder as a file without a system error.
    if (file.error() == QFileDevice::OpenError && QFileInfo(file.fileName()).isDir())
        return of(EISDIR);
    // There is no default case: a code not listed here leaves the switch and gets the of(0) phrase
    // below.
    switch (file.error()) {
    case QFileDevice::NoError:
    case QFileDevice::UnspecifiedError:
        return of(0);
    case QFileDevice::ReadError:
        return QStringLiteral("a leitura falhou");
    case QFileDevice::WriteError:
        return QStringLiteral("a escrita falhou");
    case QFileDevice::FatalError:
        return QStringLiteral("o sistema deu um erro grave");
    case QFileDevice::ResourceError:
        return QStringLiteral("faltam recursos do sistema (disco ou memória)");
    case QFileDevice::OpenError:
        return QStringLiteral("não foi possível abri-lo");
    case QFileDevice::AbortError:
        return QStringLiteral("a operação foi interrompida");
    case QFileDevice::TimeOutError:
        return QStringLiteral("o sistema não respondeu a tempo");
    case QFileDevice::RemoveError:
        return QStringLiteral("não foi possível apagá-lo");
    case QFileDevice::RenameError:
        return QStringLiteral("não foi possível mudar-lhe o nome");
    case QFileDevice::PositionError:
        return QStringLiteral("não foi possível posicionar a leitura");
    case QFileDevice::ResizeError:
        return QStringLiteral("não foi possível mudar o seu tamanho");
    case QFileDevice::PermissionsError:
        return QStringLiteral("não foi possível mudar as suas permissões");
    case QFileDevice::CopyError:
        return QStringLiteral("não foi possível copiá-lo");
    }
    return of(0);
}

} // namespace SystemReason
